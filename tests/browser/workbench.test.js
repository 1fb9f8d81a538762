// SPDX-License-Identifier: Apache-2.0
// The workbench page of `zrshared serve`, driven in Debian's chromium by
// Playwright: a copy of the sample model in a temporary folder, the server
// started on it, the page used as a person would, and what the page did read
// back through the tool.
//
//   ZRSHARED_TOOL=build/normal/tools/zrshared/zrshared node --test tests/browser/
//   ZR_WORKBENCH_SCREENSHOT=docs/images/workbench.png ...   also saves a screenshot
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { after, before, describe, test } = require('node:test');

const support = require('./support.js');

// Without the packages (npm ci) or a chromium, the suite is skipped as
// CTest's SKIP_RETURN_CODE says.
const SKIPPED = 77;
let playwright;
let axeSource;
try {
    playwright = require('playwright-core');
    axeSource = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
} catch {
    console.log('skipped: run npm ci in tests/browser for playwright-core and axe-core');
    process.exit(SKIPPED);
}
const chromium = support.chromiumPath();
if (!chromium) {
    console.log('skipped: no chromium on PATH (apt-get install chromium)');
    process.exit(SKIPPED);
}
assert.ok(support.tool, 'ZRSHARED_TOOL names the tool');

// A step of 1,000 rows: a hundred blocks of two series, each series two
// operations with descriptions, and two operations after each block.
function thousandRows() {
    const lines = ['# step Thousand'];
    for (let block = 0; block < 100; ++block) {
        const id = 1000 + block * 10;
        lines.push(`Start Parallel ${id}`, 'Series', `Operation ${id + 1}: Charge`, `Operation ${id + 2}: Heat`);
        lines.push('Series', `Operation ${id + 3}: Stir`, `Operation ${id + 4}: Weigh`, 'End Parallel');
        lines.push(`Operation ${id + 5}: Hold`, `Operation ${id + 6}: Sample`);
    }
    return `${lines.join('\n')}\n`;
}

const HOSTILE_NAME = '<b>Bold</b> & <i>x</i>';
const HOSTILE_DESCRIPTION = '<script>window.zrHacked = 1</script><img src=x onerror="window.zrHacked = 2">';

// The line of the editor's text that holds row `row` (blank and comment
// lines hold none).
function lineOfRow(text, row) {
    let seen = 0;
    const lines = text.split('\n');
    for (let at = 0; at < lines.length; ++at) {
        const trimmed = lines[at].trim();
        if (trimmed !== '' && !trimmed.startsWith('#') && ++seen === row) {
            return at + 1;
        }
    }
    return 0;
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

describe('the workbench page', () => {
    let folder;
    let store;
    let server;
    let browser;
    const pages = [];

    before(async () => {
        folder = support.temporaryFolder();
        store = support.sampleStore(folder);
        server = await support.startServer(store);
        browser = await playwright.chromium.launch({ executablePath: chromium, args: support.chromiumArgs });
    });

    after(async () => {
        if (browser) {
            await browser.close();
        }
        if (server) {
            const ended = await server.stop();
            assert.equal(ended.code, 0, `serve ends cleanly on SIGTERM: ${ended.stderr}`);
        }
        fs.rmSync(folder, { recursive: true, force: true });
    });

    // A page in a context of its own (its own cookie), with its console
    // watched: a script error or a refusal by the page's security policy
    // fails the test that made it.
    async function openWorkbench({ width = 1280, height = 800, acceptDownloads = false } = {}) {
        const context = await browser.newContext({ viewport: { width, height }, acceptDownloads });
        const page = await context.newPage();
        page.problems = [];
        page.on('pageerror', (error) => page.problems.push(`page error: ${error.message}`));
        page.on('console', (message) => {
            // An answer of 4xx is the page's to show, not a fault of it.
            if (message.type() === 'error' && !/Failed to load resource: the server responded/.test(message.text())) {
                page.problems.push(`console: ${message.text()}`);
            }
        });
        pages.push(page);
        await page.goto(server.url);
        await page.locator('#step-list button.step').first().waitFor();
        await waitForCheck(page);
        return page;
    }

    async function closePage(page) {
        assert.deepEqual(page.problems, [], 'no script error or refusal on the page');
        await page.context().close();
    }

    // Waits until the page has shown a check newer than `since`.
    async function waitForCheck(page, since = 0) {
        await page.waitForFunction((seen) => Number(document.body.dataset.checked || 0) > seen, since);
        return Number(await page.evaluate(() => document.body.dataset.checked));
    }

    const checkedSeq = (page) => page.evaluate(() => Number(document.body.dataset.checked || 0));

    async function openStep(page, step) {
        const since = await checkedSeq(page);
        await page.click(`#step-list button[data-step="${step}"]`);
        await page.waitForFunction((id) => document.getElementById('step-title').textContent.startsWith(`Step ${id}`), step);
        await waitForCheck(page, since);
    }

    const editorText = (page) => page.inputValue('#editor');

    const lintJson = (step) => JSON.parse(support.runTool(['--model', store, 'lint', String(step), '--json'], { statuses: [0, 1] }));

    // First, while the store is the sample as it came.
    test('the screenshot of the workbench on the sample', { skip: !process.env.ZR_WORKBENCH_SCREENSHOT }, async () => {
        const page = await openWorkbench({ width: 1280, height: 800 });
        await openStep(page, 2);
        await page.locator('#findings .finding-target').first().click();
        await page.screenshot({ path: path.resolve(process.env.ZR_WORKBENCH_SCREENSHOT) });
        await closePage(page);
    });

    test('lists the steps with names, sizes and lint counts, and opens the first', async () => {
        const page = await openWorkbench();
        assert.equal(new URL(page.url()).search, '', 'the token leaves the address bar');
        const steps = JSON.parse(support.runTool(['--model', store, 'steps', '--json'])).steps;
        for (const step of steps) {
            const item = page.locator(`#step-list button[data-step="${step.step}"]`);
            const text = await item.textContent();
            const { errors, warnings } = lintJson(step.step).summary;
            assert.ok(text.includes(step.name), text);
            assert.ok(text.includes(`${step.rows} rows`), text);
            assert.ok(text.includes(`${errors} error`) && text.includes(`${warnings} warning`), `${text}: ${errors}, ${warnings}`);
        }
        assert.equal(await page.getAttribute('#step-list button[data-step="1"]', 'aria-current'), 'true');
        assert.ok((await editorText(page)).includes('Operation 101: Charge water'));
        assert.ok(await page.locator('#chart svg g.box').count() > 0, 'the chart is drawn');
        await closePage(page);
    });

    test('an edit that makes a finding is marked and drawn; its fix is applied, saved and read back', async () => {
        const page = await openWorkbench();
        await openStep(page, 3);
        const since = await checkedSeq(page);
        await page.focus('#editor');
        await page.keyboard.press('Control+End');
        await page.keyboard.type('\nStart Parallel 77\nSeries\nOperation 901: Sample\nSeries\nOperation 902: Weigh');
        await waitForCheck(page, since);
        const finding = page.locator('#findings .finding', { hasText: 'unclosed-block' });
        await finding.waitFor();
        const text = await editorText(page);
        const line = lineOfRow(text, 8);
        assert.ok(text.split('\n')[line - 1].startsWith('Start Parallel 77'));

        // Marked in the gutter and behind its line, drawn grey in the chart.
        const mark = page.locator('#gutter-marks .gutter-mark.sev-error');
        assert.ok(await mark.count() >= 1);
        const tops = await mark.evaluateAll((marks) => marks.map((node) => node.style.top));
        assert.ok(tops.includes(`${(line - 1) * 20}px`), tops.join(' '));
        assert.equal(await page.getAttribute('#chart g.fork[data-row="8"] rect', 'fill'), '#999999');

        // The finding selects its rows in the editor and its parts in the chart.
        await finding.locator('.finding-target').click();
        assert.ok(await page.locator('#chart g.fork[data-row="8"]').evaluate((node) => node.classList.contains('selected')));
        const selected = await page.$eval('#editor', (editor) => editor.value.slice(editor.selectionStart, editor.selectionEnd));
        assert.ok(selected.startsWith('Start Parallel 77'), selected);

        // Its first fix: class, consequence, a preview, then Apply.
        const fix = finding.locator('.fix').first();
        const summary = await fix.locator('.fix-summary').textContent();
        assert.match(summary, /^keeps-chart insert End Parallel after row 12/);
        assert.ok((await fix.locator('.fix-consequence').textContent()).includes('keeps the chart'));
        await fix.getByRole('button', { name: 'Preview' }).click();
        assert.ok((await fix.locator('.fix-preview').textContent()).includes('+13 End Parallel'));
        const applied = await checkedSeq(page);
        await fix.getByRole('button', { name: 'Apply' }).click();
        await page.waitForFunction(() => document.getElementById('editor').value.trimEnd().endsWith('End Parallel'));
        await waitForCheck(page, applied);
        assert.equal(await page.locator('#findings .finding', { hasText: 'unclosed-block' }).count(), 0);

        // Saved with Ctrl+S; the store holds it; a reload shows it.
        const fixed = await editorText(page);
        await page.keyboard.press('Control+S');
        await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('Saved step 3'));
        assert.ok(await page.locator('#dirty').isHidden());
        const stored = support.runTool(['--model', store, 'rows', '3', '--descriptions', '--raw']);
        assert.match(stored, /Operation 902: Weigh\nEnd Parallel\n$/);
        await page.reload();
        await page.waitForFunction(() => document.getElementById('step-title').textContent.startsWith('Step 3'));
        assert.equal(await editorText(page), fixed);
        await closePage(page);
    });

    test('a click on a box selects its row, a row its box, and the keys move through the chart', async () => {
        const page = await openWorkbench();
        const text = await editorText(page);
        const lineAtCaret = () => page.$eval('#editor', (editor) => editor.value.slice(0, editor.selectionStart).split('\n').length);
        const selectedRows = () => page.$$eval('#chart g.part.selected', (parts) => parts.map((part) => part.dataset.row));

        await page.click('#chart g.box[data-row="5"]');
        assert.equal(await lineAtCaret(), lineOfRow(text, 5));
        assert.deepEqual(await selectedRows(), ['5']);

        await page.focus('#editor');
        await page.keyboard.press('ArrowDown');
        assert.equal(await lineAtCaret(), lineOfRow(text, 6));
        assert.deepEqual(await selectedRows(), ['6']);

        await page.focus('#chart');
        await page.keyboard.press('ArrowDown');
        const next = await selectedRows();
        assert.equal(next.length, 1);
        assert.ok(Number(next[0]) > 6, next[0]);
        await page.keyboard.press('Enter');
        assert.equal(await page.evaluate(() => document.activeElement.id), 'editor');
        assert.equal(await lineAtCaret(), lineOfRow(text, Number(next[0])));
        await closePage(page);
    });

    test('a change to the store by another tool shows in the page without a reload', async () => {
        const page = await openWorkbench();
        await openStep(page, 4);
        support.importRows(store, 4, 'Operation 7: changed elsewhere\n');
        await page.waitForFunction(() => document.getElementById('editor').value.includes('Operation 7: changed elsewhere'));
        assert.match(await page.textContent('#status'), /changed in the store/);
        await closePage(page);
    });

    test('a save over rows changed in the store meanwhile shows the conflict and its diff', async () => {
        const page = await openWorkbench();
        await openStep(page, 4);
        await page.focus('#editor');
        await page.keyboard.press('Control+End');
        await page.keyboard.type('\nOperation 990: mine');
        support.importRows(store, 4, 'Operation 1: theirs\n');

        await page.keyboard.press('Control+S');
        await page.locator('#conflict').waitFor();
        assert.ok((await page.textContent('#conflict-message')).includes('changed in the store since it was opened'));
        const diff = await page.textContent('#conflict-diff');
        assert.match(diff, /^-.*Operation 1\b/m, diff);
        assert.match(diff, /^\+.*Operation 990\b/m, diff);
        assert.ok(await page.locator('#conflict-diff .diff-add').count() > 0);
        assert.equal(support.runTool(['--model', store, 'rows', '4']), 'Operation 1\n', 'nothing was written');

        await page.click('#conflict-overwrite');
        await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('Saved step 4'));
        assert.ok(await page.locator('#conflict').isHidden());
        assert.match(support.runTool(['--model', store, 'rows', '4']), /Operation 990\n$/);
        await closePage(page);
    });

    test('a line that is not a row is marked with import\'s reason, and Save writes nothing', async () => {
        const page = await openWorkbench();
        await openStep(page, 3);
        const stored = support.runTool(['--model', store, 'rows', '3']);
        const since = await checkedSeq(page);
        await page.focus('#editor');
        await page.keyboard.press('Control+End');
        await page.keyboard.type('\nParalel 5');
        await waitForCheck(page, since);
        const reason = await page.textContent('#lint-summary');
        assert.match(reason, /"Paralel" is not a row type/);
        const line = (await editorText(page)).split('\n').length;
        const marks = await page.$$eval('#gutter-marks .gutter-mark.sev-error', (nodes) => nodes.map((node) => node.style.top));
        assert.deepEqual(marks, [`${(line - 1) * 20}px`]);
        assert.ok(await page.locator('#chart.stale').count(), 'the chart shown is of the text before');

        await page.click('#save-button');
        await page.locator('#alert').waitFor();
        assert.match(await page.textContent('#alert'), /"Paralel" is not a row type.*nothing was written \(HTTP 400\)/);
        assert.equal(support.runTool(['--model', store, 'rows', '3']), stored);
        await page.click('#revert-button');
        await page.waitForFunction(() => !document.getElementById('editor').value.includes('Paralel'));
        await closePage(page);
    });

    test('the diff against the stored rows shows before saving', async () => {
        const page = await openWorkbench();
        await openStep(page, 2);
        await page.click('#tab-diff');
        await page.waitForFunction(() => document.getElementById('diff').textContent.includes('No difference'));
        await page.focus('#editor');
        await page.keyboard.press('Control+End');
        await page.keyboard.type('\nOperation 777');
        const typed = await checkedSeq(page);
        await page.keyboard.press('Control+Enter');
        assert.ok(await waitForCheck(page, typed) > typed, 'Ctrl+Enter checks');
        await page.keyboard.press('Control+Shift+D');
        await page.waitForFunction(() => /\+.*Operation 777/.test(document.getElementById('diff').textContent));
        assert.equal(await page.getAttribute('#tab-diff', 'aria-selected'), 'true');
        assert.equal(support.runTool(['--model', store, 'rows', '2']).includes('777'), false);
        await page.click('#revert-button');
        await page.waitForFunction(() => !document.getElementById('editor').value.includes('777'));
        await closePage(page);
    });

    test('a BatchML file uploads into a new step as import reads it, and a step downloads as export writes it', async () => {
        const page = await openWorkbench({ acceptDownloads: true });
        const steps = JSON.parse(support.runTool(['--model', store, 'steps', '--json'])).steps;
        const step = String(Math.max(...steps.map((known) => known.step)) + 1);
        const file = path.join(support.sourceDir, 'data', 'batchml', 'unit-procedures-in-parallel.xml');
        await page.setInputFiles('#import-file', file);
        await page.locator('#import-dialog').waitFor();
        const charts = await page.$$eval('#import-chart option', (options) => options.map((option) => option.value));
        const listed = JSON.parse(support.runTool(['batchml', 'list', file, '--json'])).charts.map((chart) => chart.id);
        assert.deepEqual(charts, listed);
        assert.equal(await page.inputValue('#import-step'), step, 'a new step after the highest');
        await page.selectOption('#import-chart', 'UP-React');
        await page.click('#import-go');
        await page.waitForFunction((id) => document.getElementById('step-title').textContent.startsWith(`Step ${id}`), step);
        await page.locator(`#step-list button[data-step="${step}"]`).waitFor();

        // A chart that rows cannot say is refused with import's reason.
        await page.setInputFiles('#import-file', path.join(support.sourceDir, 'data', 'batchml', 'loop.xml'));
        await page.locator('#import-dialog').waitFor();
        await page.click('#import-go');
        await page.locator('#import-error').waitFor();
        assert.match(await page.textContent('#import-error'), /leads back to step .*nothing was written/);
        await page.click('#import-cancel');
        assert.equal(await page.locator(`#step-list button[data-step="${Number(step) + 1}"]`).count(), 0);

        const other = path.join(folder, 'other.db');
        support.runTool(['--quiet', 'init', other]);
        support.runTool(['--quiet', 'import', other, step, '--batchml', file, '--chart', 'UP-React'], { statuses: [0, 1] });
        const rowsOf = (model) => support.runTool(['--model', model, 'rows', step, '--json']);
        assert.equal(rowsOf(store), rowsOf(other));

        const [download] = await Promise.all([page.waitForEvent('download'), page.click('#export-link')]);
        assert.equal(download.suggestedFilename(), `step-${step}.xml`);
        const saved = path.join(folder, 'downloaded.xml');
        await download.saveAs(saved);
        assert.equal(fs.readFileSync(saved, 'utf8'), support.runTool(['--model', store, 'export', step, '--batchml', '-o', '-']));
        await closePage(page);
    });

    test('stored text shows as text, never as markup', async () => {
        support.importRows(store, 8, `# step ${HOSTILE_NAME}\nOperation 1: ${HOSTILE_DESCRIPTION}\nOperation 2: plain\n`);
        const page = await openWorkbench();
        await openStep(page, 8);
        assert.equal(await page.evaluate(() => window.zrHacked), undefined);
        assert.equal(await page.locator('#step-list b, #step-title b, img, #chart script, #findings script').count(), 0);
        assert.ok((await page.textContent('#step-list button[data-step="8"]')).includes(HOSTILE_NAME));
        assert.ok((await page.textContent('#step-title')).includes(HOSTILE_NAME));
        assert.ok((await editorText(page)).includes(HOSTILE_DESCRIPTION));
        const titles = await page.$$eval('#chart g.box title', (nodes) => nodes.map((node) => node.textContent));
        assert.ok(titles.some((title) => title.includes('<script>window.zrHacked')), titles.join('\n'));
        await closePage(page);
    });

    test('has no serious or critical accessibility finding, at 1280 px and on a large screen', async () => {
        for (const [width, height] of [[1280, 800], [2560, 1440]]) {
            const page = await openWorkbench({ width, height });
            await openStep(page, 2);
            await page.locator('#findings .fix').first().getByRole('button', { name: 'Preview' }).click();
            await page.evaluate(axeSource);
            const results = await page.evaluate(() => window.axe.run(document, { resultTypes: ['violations'] }));
            const serious = results.violations.filter((found) => ['serious', 'critical'].includes(found.impact));
            for (const found of results.violations) {
                console.log(`axe at ${width} px: ${found.impact} ${found.id}: ${found.help} (${found.nodes.length})`);
            }
            assert.deepEqual(serious.map((found) => `${found.id}: ${found.nodes.map((node) => node.target.join(' ')).join(', ')}`), []);
            const overflow = await page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth);
            assert.ok(overflow <= 0, `the page fits ${width} px (${overflow} px over)`);
            await closePage(page);
        }
    });

    test('every control is reached by Tab with its focus visible', async () => {
        const page = await openWorkbench();
        const seen = [];
        for (let at = 0; at < 16; ++at) {
            await page.keyboard.press('Tab');
            const focused = await page.evaluate(() => {
                const node = document.activeElement;
                const style = getComputedStyle(node);
                const frame = node.closest('.editor-frame');
                const shown = frame ? getComputedStyle(frame).outlineStyle : style.outlineStyle;
                const label = node.id || node.getAttribute('aria-label') || node.textContent.trim().slice(0, 30);
                return { label, outline: shown, tag: node.tagName };
            });
            assert.notEqual(focused.outline, 'none', `focus shows on ${focused.label}`);
            seen.push(focused.label);
        }
        for (const control of ['import-file', 'export-link', 'editor', 'save-button', 'check-button']) {
            assert.ok(seen.includes(control), `${control} in the tab order: ${seen.join(', ')}`);
        }
        await closePage(page);
    });

    test('requests without the token, from another Origin or with another Host are refused', async () => {
        const { origin, token } = server;
        const authorised = { Authorization: `Bearer ${token}` };
        const port = new URL(origin).port;
        const cases = [
            { what: 'no token', headers: {}, status: 401 },
            { what: 'the page without the token', path: '/', headers: {}, status: 401 },
            { what: 'a wrong token', headers: { Authorization: `Bearer ${'0'.repeat(64)}` }, status: 403 },
            { what: 'a wrong token in the cookie', headers: { Cookie: `zr_token=${'1'.repeat(64)}` }, status: 403 },
            { what: 'another Host', headers: { ...authorised, Host: `evil.example:${port}` }, status: 403, error: 'host not allowed' },
            { what: 'another Origin', headers: { ...authorised, Origin: 'http://evil.example' }, status: 403, error: 'origin not allowed' },
            { what: 'an Origin of another port', headers: { ...authorised, Origin: 'http://127.0.0.1:1' }, status: 403, error: 'origin not allowed' },
            { what: 'a write without JSON', method: 'POST', path: '/api/steps/1/check', headers: { ...authorised, 'Content-Type': 'text/plain' }, body: '{"text":""}', status: 415 },
        ];
        for (const refused of cases) {
            const answer = await support.request(origin, { path: '/api/steps', ...refused });
            assert.equal(answer.status, refused.status, `${refused.what}: ${answer.text}`);
            assert.match(answer.headers['content-type'] || '', /^application\/json/, refused.what);
            const body = JSON.parse(answer.text);
            assert.equal(body.schema, 1, refused.what);
            assert.equal(typeof body.error, 'string', refused.what);
            if (refused.error) {
                assert.equal(body.error, refused.error, refused.what);
            }
        }
        const allowed = await support.request(origin, { path: '/api/steps', headers: { ...authorised, Origin: origin } });
        assert.equal(allowed.status, 200, allowed.text);
        assert.ok(JSON.parse(allowed.text).steps.length >= 4);
    });

    // Printed, never asserted: how long after a keystroke the page shows the
    // check of a 1,000-row step, beside the server's answer to the same check.
    test('measures the refresh of a 1,000-row step after a keystroke', async () => {
        support.importRows(store, 9, thousandRows());
        const page = await openWorkbench();
        await openStep(page, 9);
        const text = await editorText(page);
        const line = lineOfRow(text, 500);
        const end = text.split('\n').slice(0, line).join('\n').length;
        await page.$eval('#editor', (editor, at) => {
            editor.focus();
            editor.setSelectionRange(at, at);
        }, end);
        const shown = [];
        for (const key of 'abcdefghijk') {
            const since = await checkedSeq(page);
            await page.keyboard.type(key);
            await waitForCheck(page, since);
            shown.push(Number(await page.getAttribute('#refresh', 'data-ms')));
        }
        // The server's answer alone, asked as node asks and as the browser
        // does (which accepts compressed answers).
        const answerTimes = async (headers) => {
            const times = [];
            for (let at = 0; at < 11; ++at) {
                const started = performance.now();
                const answer = await support.request(server.origin, {
                    method: 'POST',
                    path: '/api/steps/9/check',
                    headers: { Authorization: `Bearer ${server.token}`, 'Content-Type': 'application/json', ...headers },
                    body: JSON.stringify({ text }),
                });
                times.push(performance.now() - started);
                assert.equal(answer.status, 200);
            }
            return median(times.slice(1));
        };
        const plain = await answerTimes({});
        const asBrowser = await answerTimes({ 'Accept-Encoding': 'gzip, deflate, br, zstd' });
        const refresh = median(shown.slice(1));
        console.log(`refresh of a 1,000-row step after a keystroke: median ${refresh} ms, max ${Math.max(...shown.slice(1))} ms; ` +
            `the server's check alone: median ${plain.toFixed(1)} ms, ${asBrowser.toFixed(1)} ms with the browser's Accept-Encoding ` +
            `(refresh / check = ${(refresh / plain).toFixed(1)}, ${(refresh / asBrowser).toFixed(2)}); the pause before checking: 25 ms`);
        await closePage(page);
    });
});
