// Writes pixelate-playground.html: the page with its script and the module inlined,
// one file that opens from disk. Usage: node bundle.mjs PAGE SCRIPT MODULE OUTPUT
import { readFileSync, renameSync, writeFileSync } from 'node:fs';

const [page, script, module, output] = process.argv.slice(2);
const code = readFileSync(script, 'utf8');
if (code.includes('</script')) throw new Error(`${script} must not contain "</script"`);
const html = readFileSync(page, 'utf8')
  .replace('@PIXELATE_WASM_BASE64@', () => readFileSync(module).toString('base64'))
  .replace('@PLAYGROUND_SCRIPT@', () => code.trimEnd());
writeFileSync(`${output}.part`, html);
renameSync(`${output}.part`, output);
