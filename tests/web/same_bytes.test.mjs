// The page's module against the Linux programs: each run is made twice, once
// by the module on its in-memory host and once by the native program in a
// fresh folder, with the same arguments, files and standard input. Status,
// standard output and every file left behind must be the same bytes; the
// error stream too, but for the two things that cannot be the same: the
// report's code address (always 00000000 in the page) and the working
// directory's path (the page's is "/").
//
// Environment: CHANTAB_MODULE (chantab.js), CHANTAB_LINUX_PROGRAM,
// CHANTAB_INSPECT_LINUX_PROGRAM, CHANTAB_SOURCE_DIR; CHANTAB_GENERATED sets
// how many generated descriptions are compared (default 2000).
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { after, test } from 'node:test';

import { generateDescription, makeRandom } from './generate.mjs';

for (const name of ['CHANTAB_MODULE', 'CHANTAB_LINUX_PROGRAM', 'CHANTAB_INSPECT_LINUX_PROGRAM', 'CHANTAB_SOURCE_DIR']) {
  assert.ok(process.env[name], `${name} is not set`);
}
const require = createRequire(import.meta.url);
const sourceDir = process.env.CHANTAB_SOURCE_DIR;
const native = {
  chantab: process.env.CHANTAB_LINUX_PROGRAM,
  'chantab-inspect': process.env.CHANTAB_INSPECT_LINUX_PROGRAM,
};
const generatedCount = Number(process.env.CHANTAB_GENERATED ?? 2000);
// The module's WebAssembly beside its script, given as bytes: the loader's
// own fetch by path fails under Node.js 20.
const module = await require(process.env.CHANTAB_MODULE)({
  wasmBinary: fs.readFileSync(process.env.CHANTAB_MODULE.replace(/\.js$/, '.wasm')),
});

const bytes = (text) => new Uint8Array(Buffer.from(text, 'latin1'));
const none = new Uint8Array();

// The files under `dir`, by names relative to it.
function readTree(dir, prefix = '') {
  const files = {};
  for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
    const name = prefix + entry.name;
    if (entry.isDirectory()) {
      Object.assign(files, readTree(path.join(dir, entry.name), `${name}/`));
    } else {
      files[name] = new Uint8Array(fs.readFileSync(path.join(dir, entry.name)));
    }
  }
  return files;
}

const scratch = fs.realpathSync(fs.mkdtempSync(path.join(os.tmpdir(), 'chantab-web-')));
process.on('exit', () => fs.rmSync(scratch, { recursive: true, force: true }));
let runCount = 0;

// Native runs start from a few long-lived shells: a process forked from this
// one, large with the module in it, costs several times one forked from a
// shell.
const idleShells = [];
const allShells = [];
after(() => allShells.forEach((shell) => shell.stdin.end()));
function startShell() {
  const shell = spawn('/bin/bash', ['--noprofile', '--norc'], { env: {}, stdio: ['pipe', 'pipe', 'inherit'] });
  const waiting = [];
  let buffer = '';
  shell.stdout.setEncoding('latin1');
  shell.stdout.on('data', (chunk) => {
    buffer += chunk;
    for (let end; (end = buffer.indexOf('\n')) >= 0; buffer = buffer.slice(end + 1)) {
      waiting.shift()(Number(buffer.slice(0, end)));
    }
  });
  shell.run = (command) => new Promise((resolve) => {
    waiting.push(resolve);
    shell.stdin.write(`${command}\n`);
  });
  allShells.push(shell);
  return shell;
}
const quote = (word) => `'${word.replaceAll("'", "'\\''")}'`;

// A native run in a fresh folder of its own, with an empty environment;
// resolves to what the module returns.
async function runNative({ program, args, files, stdin }) {
  const dir = path.join(scratch, String(runCount++));
  fs.mkdirSync(dir);
  for (const [name, content] of Object.entries(files)) {
    fs.mkdirSync(path.dirname(path.join(dir, name)), { recursive: true });
    fs.writeFileSync(path.join(dir, name), content);
  }
  fs.writeFileSync(`${dir}.in`, stdin);
  const shell = idleShells.pop() ?? startShell();
  const status = await shell.run(`(cd ${quote(dir)} && exec -c ${[native[program], ...args].map(quote).join(' ')} ` +
    `<${quote(`${dir}.in`)} >${quote(`${dir}.out`)} 2>${quote(`${dir}.err`)}); echo $?`);
  idleShells.push(shell);
  const result = {
    status,
    stdout: new Uint8Array(fs.readFileSync(`${dir}.out`)),
    // The report's full paths name the folder: the page's folder is "/".
    stderr: new Uint8Array(Buffer.from(fs.readFileSync(`${dir}.err`, 'latin1').replaceAll(`${dir}/`, '/'), 'latin1')),
    files: readTree(dir),
  };
  fs.rmSync(dir, { recursive: true });
  for (const stream of ['in', 'out', 'err']) {
    fs.rmSync(`${dir}.${stream}`);
  }
  return result;
}

const text = (array) => Buffer.from(array).toString('latin1');
// The code address of chantab's failure report: 00000000 in the page.
const unplaced = (array) => text(array).replace(/( in module \S+ at )[0-9A-F]{8}\./g, '$1ADDRESS.');

const run = (program, args, files = {}, stdin = none) => ({ program, args, files, stdin });

// What differs between the module's run and the native one, or null.
function differences(job, got, want) {
  const found = [];
  if (got.status !== want.status) {
    found.push(`status ${got.status}, native ${want.status}`);
  }
  const compareText = (what, mine, theirs) => {
    if (mine !== theirs) {
      let at = 0;
      while (mine[at] === theirs[at]) {
        at++;
      }
      const around = (t) => JSON.stringify(t.slice(Math.max(at - 40, 0), at + 40));
      found.push(`${what} from byte ${at}: ${around(mine)}, native ${around(theirs)}`);
    }
  };
  // The page's companion has every command but the language server, which
  // an editor starts and a page cannot: its usage lists the rest alike.
  const serverless = (t) => (job.program === 'chantab-inspect' ? t.replace(/^  lsp .*\n {6}.*\n/m, '') : t);
  compareText('stdout', text(got.stdout), serverless(text(want.stdout)));
  compareText('stderr', unplaced(got.stderr), serverless(unplaced(want.stderr)));
  for (const name of new Set([...Object.keys(got.files), ...Object.keys(want.files)])) {
    if (!(name in got.files) || !(name in want.files)) {
      found.push(`${name} only ${name in got.files ? 'in the page' : 'natively'}`);
    } else {
      compareText(name, text(got.files[name]), text(want.files[name]));
    }
  }
  return found.length ? `${job.program} ${JSON.stringify(job.args)}: ${found.join('; ')}` : null;
}

// Runs every job on both sides, as many native programs at once as there
// are processors, and fails with the first differences.
async function expectSame(jobs) {
  const failures = [];
  let next = 0;
  const worker = async () => {
    while (next < jobs.length) {
      const job = jobs[next++];
      const got = module.invoke(job.program, job.args, job.files, job.stdin);
      const found = differences(job, got, await runNative(job));
      if (found) {
        failures.push(found);
      }
    }
  };
  await Promise.all(Array.from({ length: os.availableParallelism() + 1 }, worker));
  if (failures.length) {
    assert.fail(`${failures.length} of ${jobs.length} runs differ:\n${failures.slice(0, 10).join('\n')}`);
  }
}

// The runs on one description: chantab with its listing and explain; with
// `all`, chantab without listing, check, and the companion on the table
// chantab writes. Check runs once over many files elsewhere.
function descriptionRuns(name, description, previousTable, all) {
  const files = { [name]: description };
  const jobs = [run('chantab', [name, 'list'], files), run('chantab-inspect', ['explain', name], files)];
  const compiled = module.invoke('chantab', [name], files, none);
  const table = compiled.files['Tavro.dat'];
  if (all) {
    jobs.push(run('chantab', [name], files));
    jobs.push(run('chantab-inspect', ['check', '--werror', '-'], {}, description));
    // As the page's Format command calls it.
    jobs.push(run('chantab-inspect', ['format', '-'], {}, description));
    jobs.push(run('chantab-inspect', ['format', '--in-place', name], files));
  }
  if (all && table) {
    const withTable = { ...files, 'Tavro.dat': table };
    for (const args of [['dump'], ['dump', '--listing'], ['dump', '--json'], ['plot'],
      ['export'], ['export', '--format', 'channel']]) {
      jobs.push(run('chantab-inspect', args, withTable));
    }
    const exported = module.invoke('chantab-inspect', ['export'], withTable, none).stdout;
    jobs.push(run('chantab-inspect', ['import', 'scan'], { scan: exported }));
    if (previousTable) {
      jobs.push(run('chantab-inspect', ['diff', 'old.dat', 'Tavro.dat'], { ...withTable, 'old.dat': previousTable }));
      jobs.push(run('chantab-inspect', ['diff', '--json', 'old.dat', name], { ...files, 'old.dat': previousTable }));
    }
  }
  return { jobs, table, status: compiled.status };
}

// One check over all `descriptions` at once, as the command takes many files.
function checkAll(descriptions) {
  const files = {};
  descriptions.forEach((description, i) => {
    files[`d${i}.txt`] = description;
  });
  return [run('chantab-inspect', ['check', ...Object.keys(files)], files),
    run('chantab-inspect', ['check', '--werror', ...Object.keys(files)], files)];
}

function caseFiles() {
  const cases = [];
  const add = (dir, filter = () => true) => {
    const full = path.join(sourceDir, dir);
    for (const name of fs.readdirSync(full).sort()) {
      if (filter(name)) {
        cases.push(new Uint8Array(fs.readFileSync(path.join(full, name))));
      }
    }
  };
  add('examples');
  add('tests/windows/cases', (name) => name.endsWith('.txt'));
  // The fuzz corpora: whole runs, and the line and token samples as files.
  add('fuzz/corpus/run');
  add('fuzz/corpus/record_rule', (name) => name.charCodeAt(0) % 4 === 0);
  add('fuzz/corpus/integer', (name) => name.charCodeAt(0) % 4 === 0);
  return cases;
}

// Every description through chantab and explain, every `every`th one (and
// the first few) through all the rest, and check over all of them at once.
function manyDescriptions(descriptions, every) {
  const jobs = checkAll(descriptions);
  const statuses = new Set();
  let previous = null;
  descriptions.forEach((description, i) => {
    const result = descriptionRuns('lineup.txt', description, previous, i < 20 || i % every === 0);
    jobs.push(...result.jobs);
    statuses.add(result.status);
    previous = result.table ?? previous;
  });
  return { jobs, statuses };
}

test('case files: chantab and every command of the companion', async () => {
  await expectSame(manyDescriptions(caseFiles(), 10).jobs);
});

test('generated descriptions: chantab and every command of the companion', async () => {
  const random = makeRandom(19);
  const descriptions = Array.from({ length: generatedCount }, () => generateDescription(random));
  const { jobs, statuses } = manyDescriptions(descriptions, 20);
  await expectSame(jobs);
  // The generator reaches every ending chantab has: a table, and each check.
  assert.deepEqual([...statuses].sort(), [0, 2, 3, 4]);
});

// What analyse() says about one description, against what the programs print
// on it; null when they agree. Only for UTF-8 descriptions: analyse's texts
// show other bytes as U+FFFD.
async function analyseDifferences(description) {
  const files = { 'd.txt': description };
  const [compiled, checked, explained] = await Promise.all([
    runNative(run('chantab', ['d.txt'], files)),
    runNative(run('chantab-inspect', ['check', 'd.txt'], files)),
    runNative(run('chantab-inspect', ['explain', 'd.txt'], files)),
  ]);
  const written = compiled.files['Tavro.dat'];
  const plotted = written ? await runNative(run('chantab-inspect', ['plot'], { 'Tavro.dat': written })) : null;
  const got = JSON.parse(module.analyse(description));
  const utf8 = (array) => new TextDecoder().decode(array);
  const found = [];
  const expect = (what, mine, theirs) => {
    if (JSON.stringify(mine) !== JSON.stringify(theirs)) {
      found.push(`${what}: ${JSON.stringify(mine)}, the programs ${JSON.stringify(theirs)}`);
    }
  };
  expect('status', got.status, compiled.status);
  expect('message', got.message, utf8(compiled.stdout).replace(/\r?\n$/, ''));
  expect('tableSize', got.tableSize, written ? written.length : null);
  const checkLines = utf8(checked.stdout).split('\n').filter((line) => line);
  const summary = checkLines.pop();
  expect('diagnostics', got.diagnostics.map((d) => `d.txt:${d.line}:${d.column}: ${d.severity}: ${d.text}`), checkLines);
  // check quotes a name with escapes and cut to 64 characters; a plain one as it is.
  const plainName = got.name !== null && /^[ -~]{0,64}$/.test(got.name);
  const table = got.name === null ? 'no table name' : `table ${plainName ? `"${got.name}"` : '"'}`;
  expect('name and records', summary.startsWith(`d.txt: ${table}`) && summary.includes(`, ${got.records} record`), true);
  const explainLines = utf8(explained.stdout).split('\n').filter((line) => line);
  expect('lines', got.lines.length, explainLines.length);
  got.lines.forEach((line, i) => {
    expect(`line ${line.number}`, explainLines[i]?.startsWith(`${String(line.number).padStart(4)}  `) && explainLines[i]?.endsWith(`  ${line.facts}`), true);
  });
  // plot refuses (status 1) a table whose records all lack a frequency.
  expect('plot', got.plot, plotted && plotted.status === 0 ? utf8(plotted.stdout) : null);
  return found.length ? `${JSON.stringify(text(description).slice(0, 80))}: ${found.join('; ')}` : null;
}

test('analyse: what chantab, check, explain and plot print', async () => {
  const random = makeRandom(20);
  const descriptions = [...caseFiles().filter((_, i) => i < 20 || i % 10 === 0),
    ...Array.from({ length: 200 }, () => generateDescription(random))];
  const isUtf8 = (array) => {
    try {
      new TextDecoder('utf-8', { fatal: true }).decode(array);
      return true;
    } catch {
      return false;
    }
  };
  const compared = descriptions.filter(isUtf8);
  assert.ok(compared.length > descriptions.length / 2, 'the generator makes mostly UTF-8');
  const failures = [];
  for (let i = 0; i < compared.length; i += os.availableParallelism()) {
    const batch = compared.slice(i, i + os.availableParallelism());
    failures.push(...(await Promise.all(batch.map(analyseDifferences))).filter((found) => found));
  }
  if (failures.length) {
    assert.fail(`${failures.length} of ${compared.length} descriptions differ:\n${failures.slice(0, 10).join('\n')}`);
  }
});

// A fix's edits made on the bytes, as an editor makes them: each replaces
// [column, column + length) of its line, the last first.
function applyEdits(array, edits) {
  const starts = [0];
  array.forEach((byte, i) => byte === 10 && starts.push(i + 1));
  let edited = Buffer.from(array);
  const placed = edits.map((edit) => ({ ...edit, at: starts[edit.line - 1] + edit.column - 1 }))
    .sort((a, b) => b.at - a.at);
  for (const edit of placed) {
    edited = Buffer.concat([edited.subarray(0, edit.at), Buffer.from(edit.text, 'latin1'),
      edited.subarray(Math.min(edited.length, edit.at + edit.length))]);
  }
  return new Uint8Array(edited);
}

test('analyse with a plan: what check --plan prints, and fixes that give the meant table', async () => {
  const plans = JSON.parse(module.plans());
  assert.deepEqual(plans.map((plan) => plan.name), ['de', 'eu', 'us']);
  const slips = [
    ['NAME = N\n474000000, 6900, 256\n482000\n', 'NAME = N\n474000, 6900, 256\n482000\n'],
    ['NAME = N\r\n474000, 6900000, 256\r\n', 'NAME = N\r\n474000, 6900, 256\r\n'],
    ['NAME = N\n474000, 6900, 256\n482, 6900, 256\n', 'NAME = N\n474000, 6900, 256\n482000, 6900, 256\n'],
    ['NAME = N\n474000, 6900, 256\n474000, 6900, 256\n490100\n', 'NAME = N\n474000, 6900, 256\n490100\n'],
    ['; chantab-plan: de\nNAME = N\n113000\n121000\n121000\n', '; chantab-plan: de\nNAME = N\n113000\n121000\n'],
  ];
  for (const [slipped, meant] of slips) {
    const files = { 'd.txt': bytes(slipped) };
    for (const plan of [null, ...plans.map((p) => p.name)]) {
      const checked = await runNative(run('chantab-inspect', ['check', ...(plan ? ['--plan', plan] : []), 'd.txt'], files));
      const got = JSON.parse(module.analyse(bytes(slipped), plan));
      const lines = text(checked.stdout).split('\n').filter((line) => line);
      lines.pop();
      assert.deepEqual(got.diagnostics.map((d) => `d.txt:${d.line}:${d.column}: ${d.severity}: ${d.text}`), lines);
    }
    const fixed = JSON.parse(module.analyse(bytes(slipped))).diagnostics.filter((d) => d.fix);
    assert.equal(fixed.length, 1, slipped);
    const [mine, theirs] = await Promise.all([
      runNative(run('chantab', ['d.txt'], { 'd.txt': applyEdits(bytes(slipped), fixed[0].fix.edits) })),
      runNative(run('chantab', ['d.txt'], { 'd.txt': bytes(meant) })),
    ]);
    assert.deepEqual(mine.files['Tavro.dat'], theirs.files['Tavro.dat'], fixed[0].fix.title);
  }
  assert.throws(() => module.analyse(bytes('NAME = N\n'), 'mars'), /no channel plan "mars"/);
  const named = JSON.parse(module.analyse(bytes('NAME = N\n474000\n'), 'eu'));
  assert.equal(named.lines[1].channel, 'K21');
  assert.equal(JSON.parse(module.analyse(bytes('NAME = N\n474000\n'))).lines[1].channel, undefined);
});

// The page's worker asks for analyse's parts one at a time: together they
// must be analyse's answer, and each block of the plan must lead to the line
// of its record.
test('check, compile and explain, asked apart, give what analyse gives', () => {
  const random = makeRandom(22);
  const descriptions = [...caseFiles().filter((_, i) => i % 10 === 0),
    ...Array.from({ length: 60 }, () => generateDescription(random)),
    bytes('; chantab-plan: eu\nNAME = N\n474000\n482000, 6900, 256\n474000\n'),
    bytes('NAME = Sorted\n610000\n113000, 6900, 64\n121000\n')];
  const pick = (object, keys) => Object.fromEntries(keys.filter((key) => key in object).map((key) => [key, object[key]]));
  for (const description of descriptions) {
    for (const plan of [null, 'eu']) {
      const whole = JSON.parse(module.analyse(description, plan));
      const checked = JSON.parse(module.check(description, plan));
      assert.deepEqual(checked, pick(whole, Object.keys(checked)));
      const compiled = JSON.parse(module.compile(description, true));
      assert.deepEqual(compiled, pick(whole, ['status', 'message', 'tableSize', 'summary', 'plot', 'channels']));
      assert.deepEqual(JSON.parse(module.compile(description, false)), pick(whole, ['status', 'message', 'tableSize', 'summary']));
      const count = module.explain(description, checked.plan);
      assert.equal(count, whole.lines.length);
      assert.deepEqual(JSON.parse(module.explained(1, count)), whole.lines);
      assert.deepEqual(JSON.parse(module.explained(2, 3)), whole.lines.slice(1, 3));
      if (!compiled.plot) continue;
      const recordLines = JSON.parse(module.recordLines());
      // A channel block wide enough has its record's index as its label.
      const svg = compiled.plot.split('\n');
      const blocks = svg.flatMap((element, i) => (/class="channel"/.test(element) ?
        [/rotate\(-90\)[^>]*>([^<]*)<\/text>/.exec(svg[i + 1])?.[1]] : []));
      assert.equal(blocks.length, compiled.channels.length);
      compiled.channels.forEach((place, k) => {
        const line = whole.lines[recordLines[place] - 1];
        assert.equal(line.kind, 'record');
        if (blocks[k] !== undefined) assert.equal(blocks[k], String(line.record.index));
      });
      assert.ok(blocks.some((label) => label !== undefined) || compiled.channels.length === 0);
    }
  }
});

// Each explained line's kinds count bytes of the line as stored: a CR that
// chantab drops is a blank of its own, as is the CR of a CR LF; a number
// that repeats the record before is marked so, also when the lines are
// asked for a few at a time; after a Ctrl-Z all is outside.
test('explained lines: what chantab reads each byte as, in the line as stored', () => {
  const description = bytes('NAME = N\r\n113000,\r6900, $40 ; c\r\n121000, 6900\r\n306000, 6900 6\r\n\x1a314000\n322000\n');
  const words = (line) => line.kinds.map((k) => [`${k.begin}-${k.end} ${k.kind}`, k.hexadecimal && 'hexadecimal',
    k.repeatsCarried && 'repeats', k.notApplied && 'not applied'].filter((w) => w).join(' '));
  assert.equal(module.explain(description, null), 6);
  const lines = JSON.parse(module.explained(1, 6));
  assert.deepEqual(lines.map(words), [
    ['0-4 key', '4-5 blank', '5-6 separator', '6-7 blank', '7-8 name', '8-9 blank'],
    ['0-6 frequency', '6-7 separator', '7-8 blank', '8-12 symbolRate', '12-13 separator', '13-14 blank',
      '14-17 constellation hexadecimal repeats', '17-18 blank', '18-21 comment', '21-22 blank'],
    ['0-6 frequency', '6-7 separator', '7-8 blank', '8-12 symbolRate repeats', '12-13 blank'],
    ['0-6 frequency not applied', '6-7 separator', '7-8 blank', '8-14 bad', '14-15 blank'],
    ['0-7 outside'],
    ['0-6 outside'],
  ]);
  for (const [first, last] of [[3, 3], [3, 4], [4, 6], [5, 5], [6, 6]]) {
    assert.deepEqual(JSON.parse(module.explained(first, last)), lines.slice(first - 1, last), `lines ${first} to ${last}`);
  }
  assert.deepEqual(JSON.parse(module.analyse(description)).lines, lines);
});

test('the old table: kept when chantab stops before writing, replaced otherwise', async () => {
  const old = new Uint8Array(fs.readFileSync(path.join(sourceDir, 'tests/windows/cases/old_table.dat')));
  const lf = new Uint8Array(fs.readFileSync(path.join(sourceDir, 'tests/windows/cases/lf.txt')));
  await expectSame([
    run('chantab', ['lf.txt'], { 'lf.txt': lf, 'Tavro.dat': old }),
    run('chantab', ['m.txt'], { 'm.txt': bytes('; no name\n474000\n'), 'Tavro.dat': old }),
    run('chantab', ['c.txt'], { 'c.txt': bytes('NAME=x\n474000\nabc\n'), 'Tavro.dat': old }),
  ]);
});

test('failures of the system: missing files and folders, a folder, the table as description', async () => {
  const lf = bytes('NAME=Net\n474000, 6900, 256\n');
  const sub = { 'lf.txt': lf, 'sub/a.txt': lf };
  await expectSame([
    run('chantab', []),
    run('chantab', ['nothere.txt', 'list'], sub),
    run('chantab', ['nodir/lf.txt'], sub),
    run('chantab', ['lf.txt/x'], sub),
    run('chantab', ['sub'], sub),
    run('chantab', ['sub/a.txt', 'x'], sub),
    run('chantab', ['./sub//a.txt'], sub),
    run('chantab', ['Tavro.dat'], { 'Tavro.dat': lf }),
    run('chantab', ['d.txt'], { 'd.txt': lf, 'Tavro.dat/x': lf }),
    run('chantab', [''], sub),
    run('chantab-inspect', ['check', 'nothere.txt', 'lf.txt', 'sub'], sub),
    run('chantab-inspect', ['explain', 'nodir/x'], sub),
    run('chantab-inspect', ['dump'], sub),
    run('chantab-inspect', ['dump', 'sub'], sub),
    run('chantab-inspect', ['import', 'nothere'], sub),
  ]);
});

test('the command line of the companion: usage faults, help, version, output files', async () => {
  const lf = bytes('NAME=Net\n474000, 6900, 256\n482000\n');
  const compiled = module.invoke('chantab', ['lf.txt'], { 'lf.txt': lf }, none).files;
  const scan = bytes('[CHANNEL]\n\tDELIVERY_SYSTEM = DVBC/ANNEX_A\n\tFREQUENCY = 474000000\n\tSYMBOL_RATE = 6900000\n\tINNER_FEC = NONE\n\tMODULATION = QAM/256\n\tINVERSION = AUTO\n');
  const jobs = [
    [], ['--help'], ['--version'], ['help'], ['help', 'plot'], ['nonsense'], ['check'],
    ['check', '--bogus', 'lf.txt'], ['explain', 'lf.txt', 'lf.txt'], ['dump', '--listing', '--json'],
    ['plot', '-o'], ['plot', '-o', 'plan.svg'], ['plot', '--output=plan.svg', 'Tavro.dat'],
    ['plot', '-o', 'Tavro.dat'], ['plot', '-o', 'nodir/plan.svg'], ['plot', '-o', 'sub'],
    ['export', '--format', 'nonsense'], ['diff', 'Tavro.dat'], ['diff', 'lf.txt', 'Tavro.dat'],
    ['import', 'scan'], ['import', '--name', 'Mine', '-'], ['import', '-o', 'x', 'scan'],
    ['format'], ['format', '--check', 'lf.txt', 'scan', 'nothere'], ['format', '-i', '-'],
    ['format', '--check', '--in-place', 'lf.txt'], ['format', '-', '-'], ['format', '--help'],
  ].map((args) => run('chantab-inspect', args, { ...compiled, scan, 'sub/keep': lf }, scan));
  await expectSame(jobs);
});

test('the scan tables Debian ships, imported', { skip: !fs.existsSync('/usr/share/dvb/dvb-c') }, async () => {
  const dir = '/usr/share/dvb/dvb-c';
  const jobs = [];
  for (const name of fs.readdirSync(dir).sort()) {
    jobs.push(run('chantab-inspect', ['import', name], { [name]: new Uint8Array(fs.readFileSync(path.join(dir, name))) }));
  }
  await expectSame(jobs);
});
