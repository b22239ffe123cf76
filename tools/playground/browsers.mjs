// The browsers the page is tested and measured in, each driven by puppeteer-core over its
// own protocol: chromium over the DevTools protocol, firefox-esr over WebDriver BiDi.
// Each entry is puppeteer.launch's options with the browser's name.
export const browsers = [
  {
    name: 'chromium',
    executablePath: '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  },
  { name: 'firefox', browser: 'firefox', protocol: 'webDriverBiDi', executablePath: '/usr/bin/firefox-esr' },
];

export const chromium = browsers[0];
