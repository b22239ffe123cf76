// The browsers the page is tested and measured in, each driven by puppeteer-core over its
// own protocol: chromium over the DevTools protocol, firefox-esr over WebDriver BiDi.
// Each entry is puppeteer.launch's options with the browser's name.
import { existsSync } from 'node:fs';
import path from 'node:path';

import puppeteer from 'puppeteer-core';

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

// measure(browser) in each browser installed, headless with a page of 1366 x 768 and a
// profile of its own in work: per browser, {name, version, ...what measure gives}, or
// {name, missing: true} where it is not installed.
export async function inEachBrowser(work, profile, measure) {
  const results = [];
  for (const { name, ...options } of browsers) {
    if (!existsSync(options.executablePath)) {
      results.push({ name, missing: true });
      continue;
    }
    const browser = await puppeteer.launch({
      ...options, headless: true, userDataDir: path.join(work, `${name}-${profile}-profile`),
      defaultViewport: { width: 1366, height: 768 },
    });
    try {
      results.push({ name, version: (await browser.version()).split('/').pop(), ...await measure(browser) });
    } finally {
      await browser.close();
    }
  }
  return results;
}
