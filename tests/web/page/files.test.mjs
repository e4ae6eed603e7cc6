// Files: opening a table, a scan table, a Latin-1 file, files named like
// options; export and compare.
import assert from 'node:assert/strict';
import {existsSync, mkdirSync, readFileSync, readdirSync, writeFileSync} from 'node:fs';
import {join} from 'node:path';
import {after, afterEach, before, describe, test} from 'node:test';
import {
  browserSession, chantab, example, fileUrl, inspect, paths, sameBytes, scratchPath, showBytes, unreachableScrolling, utf8,
} from './helpers.mjs';

// The first scan table of Debian's dtv-scan-tables, if it is installed.
const scanDir = '/usr/share/dvb/dvb-c';
const scan = existsSync(scanDir) ? readdirSync(scanDir).sort()[0] : null;
const noScan = scan ? false : 'no /usr/share/dvb/dvb-c (dtv-scan-tables)';
const exampleTable = () => chantab(['lineup.txt'], {'lineup.txt': example}).files['Tavro.dat'];

describe('opening files', () => {
  let s;
  before(async () => { s = await browserSession(); });
  after(() => s?.close());
  afterEach(() => s.check());

  test('a table opens as dump\'s description of it, which compiles back to the same table', async () => {
    await s.fresh();
    const table = exampleTable();
    const path = join(scratchPath('table'), 'Tavro.dat');
    mkdirSync(join(path, '..'));
    writeFileSync(path, table);
    await s.page.focus('#source');
    await s.openByKeyboard(path);
    const dumped = inspect(['dump', 'Tavro.dat'], {'Tavro.dat': table}).stdout;
    assert.ok(sameBytes(utf8(await s.text()), dumped));
    const dl = await s.downloadBy(() => s.page.keyboard.press('Control+b'));
    assert.ok(sameBytes(dl.bytes, table));
  });

  test('a scan table opens as import\'s description of it', {skip: noScan}, async () => {
    await s.fresh();
    const bytes = readFileSync(join(scanDir, scan));
    await s.openByKeyboard(join(scanDir, scan));
    const imported = inspect(['import', scan], {[scan]: bytes}).stdout;
    assert.ok(sameBytes(utf8(await s.text()), imported), scan);
    assert.match(await s.notes(), /scan table/, 'the page says the file was imported');
  });

  test('a Latin-1 file with CR LF shows one character per byte, compiles as chantab does and is saved byte for byte', async () => {
    await s.fresh();
    // Latin-1 bytes, CR LF line ends, and a CR that chantab drops.
    const latin = Buffer.from('NAME = Caf\xe9 T\xe9l\xe9\r\n113000, 6900, 64 ; \xab news \xbb\r\n121000\r\n306\r000\r\n', 'latin1');
    const path = join(scratchPath('latin'), 'latin.txt');
    mkdirSync(join(path, '..'));
    writeFileSync(path, latin);
    await s.openByKeyboard(path);
    assert.equal(await s.text(), 'NAME = Café Télé\n113000, 6900, 64 ; « news »\n121000\n306␍000\n',
        'one character per byte, CR LF as line breaks and a lone CR as ␍');
    const coding = await s.page.textContent('#doc-coding');
    assert.ok(/Latin-1/.test(coding) && /CR LF/.test(coding), `the page says how it shows the bytes: ${coding}`);
    const dl = await s.downloadBy(() => s.page.keyboard.press('Control+b'));
    assert.ok(sameBytes(dl.bytes, chantab(['latin.txt'], {'latin.txt': latin}).files['Tavro.dat']), 'it compiles in the page to the native table');
    const saved = await s.downloadBy(() => s.page.keyboard.press('Control+s'));
    assert.ok(sameBytes(saved.bytes, latin), `saved unedited, it is the same bytes: ${showBytes(saved.bytes)}`);

    // Typing: a character that is one Latin-1 byte goes in; € does not.
    await s.page.focus('#source');
    await s.page.keyboard.press('Control+Home');
    await s.page.keyboard.press('End');
    await s.page.keyboard.type('\u00fc');
    await s.page.keyboard.type('\u20ac');
    const note = await s.notes();
    assert.ok(/not one byte/.test(note) && !(await s.text()).includes('\u20ac'), `typing € is refused with a message: ${note}`);
    const edited = await s.downloadBy(() => s.page.keyboard.press('Control+s'));
    const want = Buffer.from('NAME = Caf\xe9 T\xe9l\xe9\xfc\r\n113000, 6900, 64 ; \xab news \xbb\r\n121000\r\n306\r000\r\n', 'latin1');
    assert.ok(sameBytes(edited.bytes, want), `saved byte per character, CR LF and the lone CR kept: ${showBytes(edited.bytes)}`);
    assert.equal(edited.name, 'latin.txt', 'the saved file keeps its name');
  });

  test('Ctrl+Z right after opening leaves the file as opened, not edited', async () => {
    await s.fresh();
    const path = join(scratchPath('example'), 'lineup.txt');
    mkdirSync(join(path, '..'));
    writeFileSync(path, example);
    await s.replaceText('NAME = Before\n');
    await s.openByKeyboard(path);
    await s.page.focus('#source');
    await s.page.keyboard.press('Control+z');
    await s.settle();
    const state = await s.page.textContent('#doc-state');
    assert.ok(state === 'saved' && sameBytes(utf8(await s.text()), example),
        `${state}: ${JSON.stringify((await s.text()).slice(0, 80))}`);
  });

  // A file's name is no option and no output.
  const description = utf8('NAME = Named Wrongly\n113000, 6900, 64\n121000\n');
  for (const name of ['Tavro.dat', '--help', '-']) {
    test(`a description in a file named ${name} opens as its own text and compiles to chantab's table`, async () => {
      await s.fresh();
      const dir = scratchPath('names');
      mkdirSync(dir);
      writeFileSync(join(dir, name), description);
      await s.page.focus('#source');
      await s.openByKeyboard(join(dir, name));
      assert.ok(sameBytes(utf8(await s.text()), description), JSON.stringify((await s.text()).slice(0, 200)));
      const said = await s.notes();
      assert.ok(!/table|scan|dump|import|Usage/.test(said), `a description opens without a word of tables: ${said}`);
      const ref = chantab(['d.txt'], {'d.txt': description}).files['Tavro.dat'];
      const dl = await s.downloadBy(() => s.page.keyboard.press('Control+b'));
      assert.ok(dl.name === 'Tavro.dat' && sameBytes(dl.bytes, ref),
          `the table chantab writes (${ref.length} bytes), not the file itself: ${showBytes(dl.bytes)}`);
    });
  }

  test('a scan table in a file named --name opens as import\'s description of that file', {skip: noScan}, async () => {
    await s.fresh();
    // import names the table after the file when the file gives no name.
    const bytes = readFileSync(join(scanDir, scan));
    const dir = scratchPath('names');
    mkdirSync(dir);
    writeFileSync(join(dir, '--name'), bytes);
    await s.openByKeyboard(join(dir, '--name'));
    const imported = inspect(['import', '--', '--name'], {'--name': bytes}).stdout;
    assert.ok(sameBytes(utf8(await s.text()), imported), JSON.stringify((await s.text()).slice(0, 200)));
  });
});

describe('export and compare', () => {
  let s;
  before(async () => { s = await browserSession(); });
  after(() => s?.close());
  afterEach(() => s.check());

  test('export shows export\'s text in both formats and downloads it', async () => {
    await s.fresh();
    const table = exampleTable();
    await s.page.click('#export-dvbv5');
    await s.page.waitForSelector('#output:not([hidden])');
    const dvbv5 = inspect(['export', '--format', 'dvbv5', 'Tavro.dat'], {'Tavro.dat': table}).stdout.toString();
    assert.equal(await s.page.textContent('#output-text'), dvbv5);
    const file = await s.downloadBy(() => s.page.click('#output-save'));
    assert.ok(sameBytes(file.bytes, utf8(dvbv5)), `and downloads it: ${file.name}`);
    await s.page.keyboard.press('Escape');
    await s.page.click('#export-channel');
    await s.page.waitForSelector('#output:not([hidden])');
    const channel = inspect(['export', '--format', 'channel', 'Tavro.dat'], {'Tavro.dat': table}).stdout.toString();
    assert.equal(await s.page.textContent('#output-text'), channel);
    await s.page.keyboard.press('Escape');
  });

  test('compare shows diff\'s changes, and says so when the two are the same line-up', async () => {
    await s.fresh();
    const table = exampleTable();
    const tablePath = join(scratchPath('compare'), 'Tavro.dat');
    mkdirSync(join(tablePath, '..'));
    writeFileSync(tablePath, table);
    // The example with a line removed, compared with the example's table.
    const edited = example.toString('utf8').split('\n').filter((l) => !l.startsWith('314000')).join('\n');
    await s.pasteText(edited);
    const [chooser] = await Promise.all([s.page.waitForEvent('filechooser'), s.page.click('#compare')]);
    await chooser.setFiles(tablePath);
    await s.page.waitForSelector('#output:not([hidden])');
    const name = await s.page.textContent('#doc-name');
    const diff = inspect(['diff', 'Tavro.dat', name], {'Tavro.dat': table, [name]: utf8(edited)});
    assert.equal(diff.status, 1);
    assert.equal(await s.page.textContent('#output-text'), diff.stdout.toString());
    await s.page.keyboard.press('Escape');

    // The same line-up: diff prints nothing, the page says so.
    await s.pasteText(example.toString('utf8'));
    const [same] = await Promise.all([s.page.waitForEvent('filechooser'), s.page.click('#compare')]);
    await same.setFiles(tablePath);
    await s.page.waitForSelector('#output:not([hidden])');
    const [said, height] = await s.page.$eval('#output-text', (e) => [e.textContent, e.getBoundingClientRect().height]);
    assert.match(said, /same line-up/);
    assert.ok(height > 0, 'and it is shown');
    await s.page.keyboard.press('Escape');
  });

  test('compare takes a scan table as open does, as import\'s description of it', {skip: noScan}, async () => {
    await s.fresh();
    const bytes = readFileSync(join(scanDir, scan));
    const imported = inspect(['import', scan], {[scan]: bytes}).stdout;
    // The scan table's line-up with its first record gone.
    const edited = imported.toString('utf8').replace(/^\d+.*\n/m, '');
    await s.pasteText(edited);
    const [chooser] = await Promise.all([s.page.waitForEvent('filechooser'), s.page.click('#compare')]);
    await chooser.setFiles(join(scanDir, scan));
    await s.page.waitForSelector('#output:not([hidden])');
    const diff = inspect(['diff', 'old.txt', 'new.txt'], {'old.txt': imported, 'new.txt': utf8(edited)});
    const head = await s.page.textContent('#output-head');
    assert.equal(diff.status, 1);
    assert.match(head, /: different$/, head);
    assert.equal(await s.page.textContent('#output-text'), diff.stdout.toString());
    await s.page.keyboard.press('Escape');
  });

  test('compare with saved compares with the text as last opened or saved, with no file to choose', async () => {
    await s.fresh();
    const edited = example.toString('utf8').split('\n').filter((l) => !l.startsWith('314000')).join('\n');
    await s.pasteText(edited);
    await s.page.click('#compare-saved');
    await s.page.waitForSelector('#output:not([hidden])');
    const diff = inspect(['diff', 'old.txt', 'new.txt'], {'old.txt': example, 'new.txt': utf8(edited)});
    assert.equal(diff.status, 1);
    assert.equal(await s.page.textContent('#output-text'), diff.stdout.toString());
    assert.match(await s.page.textContent('#output-head'), /as last opened or saved \(old\).*: different$/);
    await s.page.keyboard.press('Escape');
    await s.page.focus('#source');
    await s.downloadBy(() => s.page.keyboard.press('Control+s'));
    await s.page.click('#compare-saved');
    await s.page.waitForSelector('#output:not([hidden])');
    assert.match(await s.page.textContent('#output-head'), /: the same line-up$/, 'after a save, the saved text is the one compared');
    await s.page.keyboard.press('Escape');
  });

  test('a long output scrolls and is a stop for Tab, as is every box that scrolls', async () => {
    await s.fresh();
    await s.page.setViewportSize({width: 1280, height: 500});
    try {
      await s.page.click('#export-dvbv5');
      await s.page.waitForSelector('#output:not([hidden])');
      const outputBox = await s.page.$eval('#output-text', (e) => [e.scrollHeight > e.clientHeight, e.tabIndex]);
      assert.deepEqual(outputBox, [true, 0]);
      assert.deepEqual(await unreachableScrolling(s.page), []);
      await s.page.keyboard.press('Escape');
    } finally {
      await s.page.setViewportSize({width: 1280, height: 900});
    }
  });
});

describe('a link holding the text', () => {
  let s;
  before(async () => { s = await browserSession(); });
  after(() => s?.close());
  afterEach(() => s.check());

  test('Share puts a link on the clipboard that holds the text, compressed; opening it shows that text', async () => {
    await s.fresh();
    await s.context.grantPermissions(['clipboard-read', 'clipboard-write']);
    const text = `NAME = Café Link\n${Array.from({length: 200}, (_, k) => `${113000 + 8000 * k}, 6900, 256 ; channel ${k}`).join('\n')}\n`;
    await s.pasteText(text);
    await s.page.click('#share');
    await s.page.waitForSelector('#notes input.link-text');
    const link = await s.page.$eval('#notes input.link-text', (e) => e.value);
    const copied = await s.page.evaluate(() => navigator.clipboard.readText());
    assert.equal(copied, link, 'the link is on the clipboard');
    const fragment = new URL(link).hash;
    assert.ok(link.startsWith(`${fileUrl(paths.probePage)}#`) && !fragment.includes('Caf') && fragment.length < text.length / 3,
        `the text is in the fragment, compressed: ${fragment.length} characters for ${text.length}`);
    const tab = await s.context.newPage();
    tab.on('pageerror', (e) => assert.fail(String(e)));
    await tab.goto(link);
    await tab.waitForSelector('body[data-ready]', {timeout: 20000});
    await tab.waitForFunction((t) => window.chantabPage.text() === t, text, {timeout: 10000});
    assert.equal(await tab.textContent('#doc-name'), 'lineup.txt');
    assert.equal(new URL(tab.url()).hash, '', 'the address is the page\'s own again');
    await tab.close();
  });
});
