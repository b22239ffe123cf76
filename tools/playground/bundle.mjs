// Writes pixelate-playground.html: the page with its script and the module inlined,
// one file that opens from disk. The script is the page's ES modules joined into one
// classic script, dependencies first: import lines go, "export " goes from the
// declarations, and every module's top-level names share one scope, so the bundler
// refuses a name declared twice or imported from a module that does not export it.
// The worker's script (the export's) is joined the same way from its own module and
// carried in the page as text, to be started from a Blob.
// Usage: node bundle.mjs PAGE MAIN_MODULE WORKER_MODULE MODULE OUTPUT
import { readFileSync, renameSync, writeFileSync } from 'node:fs';
import path from 'node:path';

const [page, main, worker, module, output] = process.argv.slice(2);

const importPattern = /^import\s*\{([^}]*)\}\s*from\s*'(\.\/[^']+)';\s*$/gm;
const declarationPattern = /^(export\s+)?(?:async\s+)?(?:function\*?|const|let|class)\s+([A-Za-z_$][\w$]*)/gm;

// One classic script of the module entry and every module it imports.
function bundle(entry) {
  const modules = [];  // in the order they are joined
  const seen = new Set();
  function collect(file) {
    if (seen.has(file)) return;
    seen.add(file);
    const code = readFileSync(file, 'utf8');
    const imports = [...code.matchAll(importPattern)].map((m) => ({
      names: m[1].split(',').map((n) => n.trim()).filter((n) => n !== ''),
      from: path.resolve(path.dirname(file), m[2]),
    }));
    if (/^import\b/m.test(code.replace(importPattern, ''))) {
      throw new Error(`${file}: an import the bundler does not read`);
    }
    if (/^export\s+(default|\{|\*)/m.test(code)) throw new Error(`${file}: only exported declarations are joined`);
    for (const i of imports) collect(i.from);
    modules.push({ file, code, imports });
  }
  collect(path.resolve(entry));

  const declared = new Map();  // name -> file
  const exported = new Map();  // file -> names
  for (const m of modules) {
    const names = new Set();
    for (const [, isExport, name] of m.code.matchAll(declarationPattern)) {
      if (declared.has(name)) throw new Error(`${name} is declared in ${declared.get(name)} and ${m.file}`);
      declared.set(name, m.file);
      if (isExport) names.add(name);
    }
    exported.set(m.file, names);
  }
  for (const m of modules)
    for (const i of m.imports)
      for (const name of i.names)
        if (!exported.get(i.from).has(name)) {
          throw new Error(`${m.file} imports ${name}, which ${i.from} does not export`);
        }

  const script = ["'use strict';", ...modules.map((m) => `// ---- ${path.basename(m.file)}\n${
    m.code.replace(importPattern, '').replace(/^export\s+/gm, '').replace(/\n{3,}/g, '\n\n').trim()}`)].join('\n\n');
  if (script.includes('</script')) throw new Error('the script must not contain "</script"');
  return script;
}

const html = readFileSync(page, 'utf8')
  .replace('@PIXELATE_WASM_BASE64@', () => readFileSync(module).toString('base64'))
  .replace('@PLAYGROUND_SCRIPT@', () => bundle(main))
  .replace('@WORKER_SCRIPT@', () => bundle(worker));
writeFileSync(`${output}.part`, html);
renameSync(`${output}.part`, output);
