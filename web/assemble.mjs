// Puts the page together as one file that opens from disk:
//   node web/assemble.mjs MODULE.js MODULE.wasm EXAMPLE OUT [ENTRY]
// The page's script (web/chantab.js, or ENTRY, which the browser test gives
// to put its probe in; with the editor from the npm registry)
// and the worker's (web/worker.js after the module's script and its
// WebAssembly, gzip then base64: a third of the bytes, and one string for
// the script engine) are bundled by esbuild; they, the style and the
// example's bytes (as hexadecimal, so that no byte changes) go into
// web/chantab.html. esbuild and the editor come from `npm ci`.
import {readFileSync, statSync, writeFileSync} from 'node:fs';
import {createRequire} from 'node:module';
import {basename, dirname, join} from 'node:path';
import {fileURLToPath} from 'node:url';
import {constants, gzipSync} from 'node:zlib';

const fail = (why) => {
  console.error(`assemble.mjs: ${why}`);
  process.exit(1);
};
if (process.argv.length !== 6 && process.argv.length !== 7) {
  fail('usage: node web/assemble.mjs MODULE.js MODULE.wasm EXAMPLE OUT [ENTRY]');
}
const [moduleScript, wasm, example, out] = process.argv.slice(2);
const web = dirname(fileURLToPath(import.meta.url));
const entry = process.argv[6] || join(web, 'chantab.js');

let esbuild;
try {
  esbuild = createRequire(join(web, '..', 'package.json'))('esbuild');
} catch (e) {
  fail(`esbuild is not installed: run npm ci in ${join(web, '..')} (${e.message})`);
}
const bundle = (script) => esbuild.buildSync({
  entryPoints: [script],
  bundle: true,
  format: 'iife',
  minify: true,
  target: 'es2022',
  legalComments: 'none',
  write: false,
  logLevel: 'error',
}).outputFiles[0].text;

// Inside a script element only "</script" (any case) and "<!--" mean
// something to the HTML parser; "<\/" and "<\!--" mean the same to JavaScript
// in strings, templates and regular expressions.
const inScript = (text) => text.replace(/<\/(script)/gi, '<\\/$1').replaceAll('<!--', '<\\!--');

const parts = {
  STYLE: readFileSync(join(web, 'chantab.css'), 'utf8'),
  EXAMPLE_NAME: basename(example),
  EXAMPLE_HEX: readFileSync(example).toString('hex'),
  WASM: gzipSync(readFileSync(wasm), {level: constants.Z_BEST_COMPRESSION}).toString('base64'),
  WORKER: inScript(`${readFileSync(moduleScript, 'utf8')}\n${bundle(join(web, 'worker.js'))}`),
  PAGE: inScript(bundle(entry)),
};
// Each placeholder is replaced once, in one pass, so that nothing put in is
// read as a placeholder.
let page = readFileSync(join(web, 'chantab.html'), 'utf8');
for (const name of Object.keys(parts)) {
  if (page.split(`/*@${name}@*/`).length !== 2) fail(`/*@${name}@*/ is not in chantab.html once`);
}
page = page.replace(/\/\*@([A-Z_]+)@\*\//g, (marker, name) => (name in parts ? parts[name] : marker));
writeFileSync(out, page);

const size = statSync(out).size;
if (size > 1048576) fail(`${out} is ${size} bytes, more than the page's budget of 1 MB`);
