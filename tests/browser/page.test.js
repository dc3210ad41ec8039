// The page in headless chromium against `ddhost serve` with the simulated
// transmitter: what a technician sees and does, one view after another.
import { after, afterEach, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { launchBrowser, screenshotFolder, startServe, unlockCode } from './serve.js';

const patience = { timeout: 60_000 };
let server;
let browser;
const shots = screenshotFolder();
const downloads = mkdtempSync(path.join(tmpdir(), 'ddhost-downloads-'));
let contexts = [];

before(async () => {
  server = await startServe();
  browser = await launchBrowser();
});

// A case's pages close after it, as a technician's browser would: what one
// left running (a method at its dialog) is cancelled and does not hold the
// device for the next.
afterEach(async () => {
  await Promise.all(contexts.map((context) => context.close()));
  contexts = [];
});

after(async () => {
  await browser?.close();
  rmSync(downloads, { recursive: true, force: true });
  const ended = await server?.stop();
  assert.equal(ended, 0, `ddhost serve ended with ${ended} on SIGTERM:\n${server?.output()}`);
});

// A page of its own; any script error or alert in it fails the test that
// looks at `problems`.
async function openPage() {
  const context = await browser.newContext({ viewport: { width: 1280, height: 820 }, acceptDownloads: true });
  contexts.push(context);
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(`script error: ${error.message}`));
  page.on('dialog', async (dialog) => {
    problems.push(`browser dialog: ${dialog.message()}`);
    await dialog.dismiss();
  });
  await page.goto(server.url);
  await page.locator('#identity tbody tr').first().waitFor(patience);
  return { page, problems };
}

async function showView(page, view) {
  await page.click(`.views button[data-view="${view}"]`);
  await page.locator(`#view-${view}`).waitFor({ state: 'visible', ...patience });
}

// Walks from the root menu through the submenus named.
async function walk(page, ...names) {
  await showView(page, 'menus');
  await page.locator('#menu-items li').first().waitFor(patience);
  if (await page.locator('.breadcrumb button').count()) {
    await page.locator('.breadcrumb button').first().click();
    await page.locator('.breadcrumb button').first().waitFor({ state: 'detached', ...patience });
  }
  for (const name of names) {
    const button = page.locator(`#menu-items li[data-name="${name}"] .label button`);
    const label = await button.textContent(patience);
    await button.click();
    await page.waitForFunction((text) => document.querySelector('.breadcrumb .here')?.textContent === text,
      label, patience);
  }
}

const item = (page, name) => page.locator(`#menu-items li[data-name="${name}"]`);
const shownValue = (page, name) => item(page, name).locator('.shown').textContent();

async function stageEdit(page, name, value) {
  await item(page, name).locator('button.edit').click();
  const dialog = page.locator('#edit-dialog');
  await dialog.waitFor({ state: 'visible', ...patience });
  await dialog.locator('#edit-value').fill(value);
  await dialog.locator('#edit-stage').click();
}

async function sendEdits(page) {
  await page.click('#staged-bar #send');
  await page.locator('#send-result').waitFor(patience);
}

async function unlock(page) {
  await page.locator('.standard-menus [data-menu="hot_key"]').click();
  await item(page, 'meth_access_device').locator('button.run').click();
  const dialog = page.locator('#method-dialog');
  const code = dialog.locator('#edit-value');
  await code.waitFor(patience);
  return { dialog, code };
}

async function download(page, click) {
  const [file] = await Promise.all([page.waitForEvent('download', patience), click()]);
  const target = path.join(downloads, file.suggestedFilename() || 'download');
  await file.saveAs(target);
  return { target, text: readFileSync(target, 'utf8') };
}

// One serve and one simulated transmitter for all: the cases follow a
// technician's session in order (the device is unlocked by the access
// method before the edits that need it).
describe('the page', () => {
  test('shows the identity and the health in four categories, the highest in the header', async () => {
    const { page, problems } = await openPage();
    const identity = await page.locator('#identity tbody tr').allTextContents();
    assert.ok(identity.length >= 5, `identity rows: ${identity}`);
    assert.notEqual((await page.textContent('#header-tag')).trim(), '');
    const categories = await page.locator('#health .health-cat').evaluateAll((nodes) => nodes.map((n) => n.dataset.category));
    assert.deepEqual(categories, ['failure', 'check', 'offspec', 'maintenance']);
    const highest = await page.getAttribute('#header-health', 'data-category');
    assert.ok(['ok', 'failure', 'check', 'offspec', 'maintenance'].includes(highest), highest);
    const active = await page.locator('#health .health-cat.active').evaluateAll((nodes) => nodes.map((n) => n.dataset.category));
    assert.equal(active[0] ?? 'ok', highest, 'the header shows the highest active category');
    await page.screenshot({ path: path.join(shots, 'overview.png') });
    assert.deepEqual(problems, []);
  });

  test('walks the menus to values with their units and marks read-only and not-valid items', async () => {
    const { page, problems } = await openPage();
    await walk(page, 'matrix_menu', 'group_user_info_menu');
    assert.equal(await page.locator('.breadcrumb button').count(), 2);
    assert.notEqual((await shownValue(page, 'tag')).trim(), '');
    await walk(page, 'matrix_menu', 'group_setup1_menu');
    const units = await page.locator('#menu-items .unit').allTextContents();
    assert.ok(units.some((unit) => unit.trim()), 'some value shows its unit');
    assert.ok(await page.locator('#menu-items .mark.read-only').count() > 0, 'read-only items are marked');
    const hidden = await page.locator('#menu-items li.not-valid').count();
    assert.equal(hidden, 0, 'not-valid items are hidden by default');
    await page.check('#show-not-valid');
    await page.waitForFunction(() => document.querySelectorAll('#menu-items li').length > 0);
    await page.screenshot({ path: path.join(shots, 'menus.png'), fullPage: true });
    assert.deepEqual(problems, []);
  });

  test('switches the language of its words and of the menus', async () => {
    const { page, problems } = await openPage();
    await walk(page, 'matrix_menu');
    const english = await page.locator('#menu-items .label').allTextContents();
    const tab = () => document.querySelector('.views button[data-view="configuration"]').textContent;
    const englishTab = await page.evaluate(tab);
    await page.selectOption('#lang-select', 'de');
    await page.waitForFunction((before) => document.querySelector('.views button[data-view="configuration"]').textContent !== before,
      englishTab, patience);
    await page.waitForFunction((before) => {
      const now = [...document.querySelectorAll('#menu-items .label')].map((n) => n.textContent);
      return now.length === before.length && now.some((label, i) => label !== before[i]);
    }, english, patience);
    assert.ok((await page.locator('#menu-items .label').allTextContents()).includes('Stromausgang'));
    await page.selectOption('#lang-select', 'en');
    await page.waitForFunction((before) => document.querySelector('.views button[data-view="configuration"]').textContent === before,
      englishTab, patience);
    assert.deepEqual(problems, []);
  });

  test('refuses an edit of a locked device at the field and stages nothing', async () => {
    const { page, problems } = await openPage();
    await walk(page, 'matrix_menu', 'group_setup1_menu');
    await item(page, 'manu_altitude').locator('button.why').click();
    const refusal = await page.locator('#edit-dialog #edit-error').textContent(patience);
    assert.match(refusal, /locked/);
    assert.ok(await page.locator('#edit-dialog #edit-stage').isDisabled());
    await page.screenshot({ path: path.join(shots, 'edit-refused.png') });
    await page.keyboard.press('Escape');
    assert.equal(await page.locator('#staged-bar').count(), 0);
    assert.deepEqual(problems, []);
  });

  test('runs the access method: a password field, a busy second page, the transcript without the code', async () => {
    const first = await openPage();
    const second = await openPage();
    await walk(first.page, 'matrix_menu');
    const { dialog, code } = await unlock(first.page);
    assert.equal(await code.getAttribute('type'), 'password', 'an access code goes in a password field');
    await first.page.screenshot({ path: path.join(shots, 'method-entry.png') });

    await walk(second.page, 'matrix_menu');
    await second.page.locator('.standard-menus [data-menu="hot_key"]').click();
    await item(second.page, 'meth_access_device').locator('button.run').click();
    await second.page.locator('#method-dialog .field-error').waitFor(patience);
    assert.notEqual((await second.page.textContent('#method-dialog .field-error')).trim(), '');
    await second.page.screenshot({ path: path.join(shots, 'method-busy.png') });
    await second.page.click('#method-dialog .method-close');

    await code.fill('3.5');
    await dialog.locator('.dialog-ok').click();
    await dialog.locator('.field-error:not(:empty)').waitFor(patience);
    await code.fill(String(unlockCode));
    await dialog.locator('.dialog-ok').click();
    await dialog.locator('.method-end[data-ended="end"]').waitFor(patience);
    const transcript = await download(first.page, () => dialog.locator('a.transcript').click());
    const entry = transcript.text.split('\n').find((line) => line.includes('GetLocalVariableValue'));
    assert.ok(entry, transcript.text);
    assert.ok(entry.includes('"***"') && !new RegExp(`\\b${unlockCode}\\b`).test(entry), entry);
    await dialog.locator('.method-close').click();
    assert.deepEqual([...first.problems, ...second.problems], []);
  });

  test('stages, marks and sends an edit, shows what the device holds, and a second page sees it', async () => {
    const { page, problems } = await openPage();
    const watcher = await openPage();
    await walk(page, 'matrix_menu', 'group_user_info_menu');
    await stageEdit(page, 'tag', 'BT-7');
    await item(page, 'tag').locator('.mark.staged').waitFor(patience);
    assert.equal(await shownValue(page, 'tag'), 'BT-7');
    await page.screenshot({ path: path.join(shots, 'edit-staged.png') });
    await sendEdits(page);
    assert.match(await page.textContent('#send-result'), /BT-7/);
    await page.screenshot({ path: path.join(shots, 'edit-sent.png') });
    await page.waitForFunction(() => document.querySelector('#header-tag').textContent === 'BT-7', null, patience);
    assert.equal(await item(page, 'tag').locator('.mark.staged').count(), 0);
    await watcher.page.waitForFunction(() => document.querySelector('#header-tag').textContent === 'BT-7', null, patience);
    assert.deepEqual([...problems, ...watcher.problems], []);
  });

  test('refuses a value past its limits or size at the field; discard drops what was staged', async () => {
    const { page, problems } = await openPage();
    const cases = [
      { menu: 'group_user_info_menu', name: 'tag', value: 'TOO-LONG-TAG' },
      { menu: 'group_setup1_menu', name: 'manu_altitude', value: '5000' },
    ];
    for (const { menu, name, value } of cases) {
      await walk(page, 'matrix_menu', menu);
      const before = await shownValue(page, name);
      await stageEdit(page, name, value);
      await page.locator('#edit-dialog #edit-error:not(:empty)').waitFor(patience);
      assert.ok(await page.locator('#edit-dialog').isVisible(), `${name}: the form stays open with its refusal`);
      await page.locator('#edit-dialog button[type=button]').click();
      assert.equal(await page.locator('#staged-bar').count(), 0, name);
      assert.equal(await shownValue(page, name), before, name);
    }
    await stageEdit(page, 'manu_altitude', '100');
    await page.locator('#staged-bar').waitFor(patience);
    await page.click('#staged-bar #discard');
    await page.locator('#staged-bar').waitFor({ state: 'detached', ...patience });
    // The menu shows the device's value again once the server's view of it arrives.
    await page.waitForFunction(
      () => document.querySelector('#menu-items li[data-name="manu_altitude"] .shown')?.textContent.trim() === '0',
      null, patience);
    assert.deepEqual(problems, []);
  });

  test('shows a tag that holds HTML as its characters', async () => {
    const { page, problems } = await openPage();
    await walk(page, 'matrix_menu', 'group_user_info_menu');
    const markup = '<B>X</B>';
    await stageEdit(page, 'tag', markup);
    await sendEdits(page);
    await page.waitForFunction((text) => document.querySelector('#header-tag').textContent === text, markup, patience);
    assert.equal(await shownValue(page, 'tag'), markup);
    assert.equal(await page.locator('b').count(), 0);
    assert.deepEqual(problems, []);
  });

  test('uploads with progress, saves the file, compares it and writes it back after a preview', async () => {
    const { page, problems } = await openPage();
    await showView(page, 'configuration');
    await page.click('#upload');
    await page.locator('#upload-progress').waitFor(patience);
    await page.locator('#save-file[aria-disabled="false"]').waitFor(patience);
    const figures = await page.textContent('.progress-figures');
    assert.match(figures, /\d+ \/ \d+/);
    await page.screenshot({ path: path.join(shots, 'upload.png') });
    const saved = await download(page, () => page.click('#save-file'));
    assert.ok(JSON.stringify(JSON.parse(saved.text)).includes('<B>X</B>'), 'the file holds the tag');
    const fileCopy = path.join(path.dirname(saved.target), 'saved-configuration.json');
    writeFileSync(fileCopy, saved.text);

    await walk(page, 'matrix_menu', 'group_user_info_menu');
    await stageEdit(page, 'tag', 'BT-9');
    await sendEdits(page);

    await showView(page, 'configuration');
    await page.setInputFiles('#config-file', fileCopy);
    await page.click('#file-diff');
    const row = page.locator('#diff tr[data-name="tag"]');
    await row.waitFor(patience);
    assert.equal(await row.locator('td.file').textContent(), '<B>X</B>');
    assert.equal(await row.locator('td.device').textContent(), 'BT-9');
    await page.screenshot({ path: path.join(shots, 'diff.png') });

    await page.click('#file-preview');
    await page.locator('#download-plan').waitFor(patience);
    assert.match(await page.textContent('#download-plan'), /BT-9[\s\S]*<B>X<\/B>/);
    await page.click('#download-confirm');
    await page.locator('#download-result').waitFor(patience);
    await page.waitForFunction(() => document.querySelector('#header-tag').textContent === '<B>X</B>', null, patience);

    await page.click('#file-open');
    await page.locator('#source-file').waitFor(patience);
    await page.click('#back-to-device');
    await page.locator('#source-file').waitFor({ state: 'detached', ...patience });
    assert.deepEqual(problems, []);
  });

  test('draws the trend with a time axis, the values in a table, and pauses', async () => {
    const { page, problems } = await openPage();
    await showView(page, 'monitor');
    const points = () => page.evaluate(() => window.Chart?.getChart('trend')?.data.datasets
      .reduce((sum, set) => sum + set.data.length, 0) ?? 0);
    await page.waitForFunction(() => (window.Chart?.getChart('trend')?.data.datasets[0]?.data.length ?? 0) >= 3,
      null, patience);
    const rows = await page.locator('#monitor-values tr').count();
    assert.ok(rows >= 2, `table rows: ${rows}`);
    assert.ok((await page.locator('#monitor-values td:nth-child(3)').allTextContents()).some((u) => u.trim()));
    await page.screenshot({ path: path.join(shots, 'monitor.png') });
    await page.click('#monitor-toggle');
    assert.equal(await page.getAttribute('#monitor-toggle', 'data-paused'), 'true');
    const paused = await points();
    await page.click('#monitor-toggle');
    await page.waitForFunction((count) => window.Chart.getChart('trend').data.datasets
      .reduce((sum, set) => sum + set.data.length, 0) > count, paused, patience);
    assert.deepEqual(problems, []);
  });
});
