// How the page looks and reads: contrast in the light and dark themes,
// axe-core's audit, a narrow window, and the screenshot for docs/web-page.md.
import assert from 'node:assert/strict';
import {existsSync, readdirSync} from 'node:fs';
import {join} from 'node:path';
import {after, afterEach, before, describe, test} from 'node:test';
import {axeSource, browserSession, contrasts, example, paths, unreachableScrolling} from './helpers.mjs';

const scanDir = '/usr/share/dvb/dvb-c';
const scan = existsSync(scanDir) ? readdirSync(scanDir).sort()[0] : null;

describe('the page\'s look', () => {
  let s;
  before(async () => { s = await browserSession(); });
  after(() => s?.close());
  afterEach(() => s.check());

  test('every text has enough contrast, greyed facts too, in the light and the dark theme', async (t) => {
    await s.fresh();
    // explain's greyed facts on the screen: lines chantab never reaches and
    // text after a Ctrl-Z.
    await s.replaceText('NAME = Grey\n113000, 6900 6875\n121000\n\u241a306000\n');
    const greyed = await s.page.$$eval('.cm-fact.not-reached, .cm-fact.outside', (ds) => ds.length);
    assert.ok(greyed > 0, 'greyed facts are shown');
    const light = await contrasts(s.page);
    t.diagnostic(`light: lowest ${light.lowest.toFixed(2)}:1 of ${light.count} texts`);
    assert.deepEqual(light.failing, []);
    await s.page.emulateMedia({colorScheme: 'dark'});
    try {
      const dark = await contrasts(s.page);
      const background = await s.page.evaluate(() => getComputedStyle(document.querySelector('.cm-editor')).backgroundColor);
      t.diagnostic(`dark: lowest ${dark.lowest.toFixed(2)}:1 of ${dark.count} texts`);
      assert.equal(background, 'rgb(13, 17, 23)', 'with the system\'s dark theme the page is dark');
      assert.deepEqual(dark.failing, []);
    } finally {
      await s.page.emulateMedia({colorScheme: 'light'});
    }
  });

  test('axe-core finds no serious or critical violation on the example, with problems, a hovered mark, the problems panel, the output, an import\'s note, a comparison', async () => {
    await s.fresh();
    const axe = axeSource();
    const audit = async () => {
      if (!(await s.page.evaluate(() => !!window.axe))) await s.page.evaluate(axe);
      return s.page.evaluate(async () => (await window.axe.run(document, {resultTypes: ['violations']})).violations
          .filter((v) => v.impact === 'serious' || v.impact === 'critical')
          .map((v) => `${v.id} (${v.impact}): ${v.nodes.slice(0, 3).map((n) => n.target.join(' ')).join('; ')}`));
    };
    assert.deepEqual(await audit(), [], 'on the example');
    await s.replaceText('NAME = Axe\n113000, 6900, 64\n121000, 17\n306000, 6900 6875\n');
    assert.deepEqual(await audit(), [], 'with problems shown');
    await s.hover('.cm-lintRange-warning');
    await s.page.waitForSelector('.cm-tooltip-lint .cm-diagnosticSource', {timeout: 5000});
    assert.deepEqual(await audit(), [], 'with a mark hovered');
    await s.page.mouse.move(0, 0);
    await s.page.focus('#source');
    await s.page.keyboard.press('Control+Shift+M');
    await s.page.waitForSelector('.cm-panel-lint');
    assert.deepEqual(await audit(), [], 'with the problems panel open');
    await s.page.keyboard.press('Escape');
    await s.pasteText(example.toString('utf8'));
    await s.page.click('#export-dvbv5');
    await s.page.waitForSelector('#output:not([hidden])');
    assert.deepEqual(await audit(), [], 'with the output open');
    await s.page.keyboard.press('Escape');
    if (scan) {
      await s.openByKeyboard(join(scanDir, scan));
      assert.match(await s.notes(), /scan table/);
      assert.deepEqual(await audit(), [], 'with an import\'s note');
      const [chooser] = await Promise.all([s.page.waitForEvent('filechooser'), s.page.click('#compare')]);
      await chooser.setFiles(join(scanDir, scan));
      await s.page.waitForSelector('#output:not([hidden])');
      assert.deepEqual(await audit(), [], 'with a comparison');
      await s.page.keyboard.press('Escape');
    }
  });

  test('the plan follows the dark theme', async () => {
    await s.fresh();
    await s.page.emulateMedia({colorScheme: 'dark'});
    try {
      const plan = await s.page.evaluate(() => {
        const svg = document.querySelector('#plan svg');
        const fill = (e) => getComputedStyle(e).fill;
        return {
          background: fill(svg.querySelector('rect[width="100%"]')),
          page: getComputedStyle(document.body).backgroundColor,
          ink: [...new Set([...svg.querySelectorAll('text')].filter((t) => !t.closest('rect') && !t.hasAttribute('transform'))
              .map(fill))],
        };
      });
      assert.equal(plan.background, plan.page, 'the plan stands on the page\'s dark background');
      const luminance = (c) => {
        const [r, g, b] = c.match(/\d+/g).slice(0, 3).map((v) => {
          const x = Number(v) / 255;
          return x <= 0.03928 ? x / 12.92 : ((x + 0.055) / 1.055) ** 2.4;
        });
        return 0.2126 * r + 0.7152 * g + 0.0722 * b;
      };
      const ratio = (a, b) => {
        const [l1, l2] = [luminance(a), luminance(b)].sort((x, y) => y - x);
        return (l1 + 0.05) / (l2 + 0.05);
      };
      for (const ink of plan.ink.filter((c) => c !== 'rgb(242, 142, 43)')) {
        assert.ok(ratio(ink, plan.background) >= 4.5, `the plan's text ${ink} on ${plan.background}: ${ratio(ink, plan.background).toFixed(2)}:1`);
      }
    } finally {
      await s.page.emulateMedia({colorScheme: 'light'});
    }
  });

  test('on a narrow window nothing sticks out, the cursor\'s line takes the facts\' place, and the plan is readable', async () => {
    await s.fresh();
    try {
      await s.page.setViewportSize({width: 380, height: 800});
      const layout = await s.page.evaluate(() => ({
        facts: getComputedStyle(document.querySelector('.cm-gutters-after')).display,
        width: document.documentElement.scrollWidth,
      }));
      assert.equal(layout.facts, 'none');
      assert.ok(layout.width <= 380, JSON.stringify(layout));
      await s.page.setViewportSize({width: 390, height: 800});
      const plan = await s.page.evaluate(() => {
        const svg = document.querySelector('#plan svg');
        const scale = svg.getBoundingClientRect().width / svg.viewBox.baseVal.width;
        const sizes = [...svg.querySelectorAll('text')].map((t) => parseFloat(t.getAttribute('font-size')) * scale);
        return {smallest: Math.min(...sizes), figureTab: document.getElementById('plan').tabIndex};
      });
      assert.ok(plan.smallest >= 9, `at 390 px the plan's smallest text is ${plan.smallest.toFixed(1)} px`);
      assert.equal(plan.figureTab, 0, 'the plan\'s box, which scrolls, is a stop for Tab');
      assert.deepEqual(await unreachableScrolling(s.page), []);
      await s.page.setViewportSize({width: 372, height: 800});
      await s.pasteText(example.toString('utf8').replace('\n', '\n; a phone\n'));
      const cue = await s.page.evaluate(() => {
        const figure = document.getElementById('plan');
        const box = document.getElementById('plan-cue').getBoundingClientRect();
        return {scrolls: figure.scrollWidth > figure.clientWidth, cue: box.height > 0 && box.right <= 372,
          fits: document.documentElement.scrollWidth <= 372};
      });
      assert.deepEqual(cue, {scrolls: true, cue: true, fits: true}, 'at 372 px the plan scrolls inside its box, and says so');
      await s.page.setViewportSize({width: 1280, height: 900});
      await s.pasteText(example.toString('utf8'));
      assert.equal(await s.page.isVisible('#plan-cue'), false, 'a plan that fits says nothing of scrolling');
    } finally {
      await s.page.setViewportSize({width: 1280, height: 900});
    }
  });

  test('the screenshot for docs/web-page.md: the example with a slip on line 10, its mark hovered', {skip: !paths.screenshot && 'no screenshot asked for'}, async (t) => {
    await s.fresh();
    await s.page.focus('#source');
    await s.page.keyboard.press('Control+Home');
    for (let i = 0; i < 9; i++) await s.page.keyboard.press('ArrowDown');
    await s.page.keyboard.press('End');
    for (let i = 0; i < '                  ; S3 sports'.length; i++) await s.page.keyboard.press('ArrowLeft');
    await s.page.keyboard.type(', 65');
    for (let i = 0; i < 4; i++) await s.page.keyboard.press('Delete');
    await s.settle();
    await s.page.evaluate(() => document.getElementById('notes').replaceChildren());
    await s.page.setViewportSize({width: 1280, height: 1100});
    try {
      await s.page.evaluate(() => { window.scrollTo(0, 0); window.chantabPage.view.scrollDOM.scrollTop = 0; });
      const mark = await s.page.$eval('.cm-lintRange-warning', (m) => {
        const r = m.getBoundingClientRect();
        return {x: r.x + r.width / 2, y: r.y + r.height / 2};
      });
      await s.page.mouse.move(mark.x - 3, mark.y);
      await s.page.mouse.move(mark.x, mark.y, {steps: 3});
      await s.page.waitForSelector('.cm-tooltip-lint', {timeout: 5000});
      assert.match(await s.page.textContent('.cm-tooltip-lint'), /65/, 'the hovered mark says what is wrong with 65');
      const bottom = await s.page.$eval('.plan', (e) => e.getBoundingClientRect().bottom + window.scrollY + 8);
      await s.page.screenshot({path: paths.screenshot, fullPage: true, clip: {x: 0, y: 0, width: 1280, height: bottom}});
      t.diagnostic(`screenshot: ${paths.screenshot}`);
    } finally {
      await s.page.setViewportSize({width: 1280, height: 900});
    }
  });
});
