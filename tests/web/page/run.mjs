// The page's browser tests (the *.test.mjs files beside this one) under
// Node's test runner, one file after another:
//
//   node tests/web/page/run.mjs PAGE CHANTAB CHANTAB_INSPECT SOURCE_DIR [SCREENSHOT] [-- OPTIONS]
//
// with CHANTAB_PROBE_PAGE the test's own page (build/web/tests/web/
// chantab-probe.html). OPTIONS go to `node --test`, such as
// --test-name-pattern='colour' for the tests whose names match; a
// *.test.mjs among them runs that file instead of all. Exit status
// 0 all passed, 1 one failed, 77 no chromium or no node_modules (skipped;
// under CI, where they must be, a failure).
import {spawnSync} from 'node:child_process';
import {existsSync, readdirSync} from 'node:fs';
import {createRequire} from 'node:module';
import {dirname, join, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';

const given = process.argv.slice(2);
const cut = given.indexOf('--');
const [page, chantab, inspect, sourceDir, screenshot] = (cut < 0 ? given : given.slice(0, cut)).map((a) => resolve(a));
const options = cut < 0 ? [] : given.slice(cut + 1);
if (!sourceDir) {
  console.error('usage: node tests/web/page/run.mjs PAGE CHANTAB CHANTAB_INSPECT SOURCE_DIR [SCREENSHOT] [-- OPTIONS]');
  process.exit(2);
}
function skip(why) {
  console.log(`skipped: ${why}`);
  process.exit(process.env.CI === 'true' ? 1 : 77);
}
try {
  createRequire(join(sourceDir, 'package.json')).resolve('playwright-core');
} catch (e) {
  skip(`playwright-core is not installed (npm ci in ${sourceDir})`);
}
if (!existsSync('/usr/bin/chromium')) skip('no /usr/bin/chromium (Debian\'s chromium)');
const probePage = process.env.CHANTAB_PROBE_PAGE || join(dirname(page), 'tests', 'web', 'chantab-probe.html');
if (!existsSync(probePage)) {
  console.error(`no ${probePage}: build the chantab_probe_page target, or set CHANTAB_PROBE_PAGE`);
  process.exit(2);
}

const here = dirname(fileURLToPath(import.meta.url));
const named = options.filter((option) => option.endsWith('.test.mjs'));
const files = named.length ? named.map((file) => resolve(here, file)) :
  readdirSync(here).filter((name) => name.endsWith('.test.mjs')).sort().map((name) => join(here, name));
// One file at a time: each has a browser of its own, and some measure times.
const passed = options.filter((option) => !named.includes(option));
const run = spawnSync(process.execPath, ['--test', '--test-concurrency=1', ...passed, ...files], {
  stdio: 'inherit',
  env: {
    ...process.env,
    CHANTAB_PAGE: page,
    CHANTAB_PROBE_PAGE: resolve(probePage),
    CHANTAB_LINUX_PROGRAM: chantab,
    CHANTAB_INSPECT_LINUX_PROGRAM: inspect,
    CHANTAB_SOURCE_DIR: sourceDir,
    ...(screenshot ? {CHANTAB_SCREENSHOT: screenshot} : {}),
  },
});
process.exit(run.status === null ? 1 : run.status);
