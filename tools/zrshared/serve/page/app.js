// SPDX-License-Identifier: Apache-2.0
// The workbench page of `zrshared serve`: one step's rows in an editor,
// checked by the server as they are typed, beside the chart the server
// draws of them. Stored text only ever reaches the page through
// textContent and form values; the only markup inserted is the server's
// own SVG, parsed as XML.
'use strict';

(() => {
    // The pause in typing after which the rows are checked: shorter than the
    // time between two keystrokes of a typist, so that the check of a
    // 1,000-row step shows within 100 ms of the last one (a request still
    // unanswered is dropped when the next one goes).
    const CHECK_PAUSE_MS = 25;
    // The editor's line height in pixels, as app.css sets it (--line).
    const LINE_HEIGHT = 20;
    const SVG_NS = 'http://www.w3.org/2000/svg';

    const $ = (id) => document.getElementById(id);
    const ui = {
        stepList: $('step-list'),
        stepTitle: $('step-title'),
        dirty: $('dirty'),
        editor: $('editor'),
        editorLabel: $('editor-label'),
        gutterInner: $('gutter-inner'),
        gutterNumbers: $('gutter-numbers'),
        gutterMarks: $('gutter-marks'),
        backdropInner: $('backdrop-inner'),
        lintSummary: $('lint-summary'),
        refresh: $('refresh'),
        findings: $('findings'),
        status: $('status'),
        alert: $('alert'),
        chart: $('chart'),
        chartSelection: $('chart-selection'),
        rules: $('rules'),
        diff: $('diff'),
        exportLink: $('export-link'),
        conflict: $('conflict'),
        conflictMessage: $('conflict-message'),
        conflictDiff: $('conflict-diff'),
        importFile: $('import-file'),
        importDialog: $('import-dialog'),
        importForm: $('import-form'),
        importFileName: $('import-file-name'),
        importChart: $('import-chart'),
        importStep: $('import-step'),
        importError: $('import-error'),
    };

    const state = {
        steps: [],
        step: null, // the ID of the step open
        version: null, // the stored version the editor's rows were read at
        storedText: '', // the rows as read (or last saved)
        saving: false, // a save is on its way
        changedWhileSaving: false, // the store changed while it was
        checkedText: null, // the text the findings shown are of
        findings: [],
        lines: { lineRow: [], rowLine: [0] },
        selectedRows: new Set(),
        checkTimer: 0,
        checkSeq: 0,
        checkAbort: null,
        typedAt: 0,
        conflictVersion: null,
        importText: '',
        activeTab: 'chart',
        listedFindings: null, // the findings listed, as JSON
        pictures: new Map(), // each picture's container: the text it shows
        rules: '', // the rules' reading last answered, shown when its tab is
    };

    // ---- Talking to the server -------------------------------------------

    class ApiError extends Error {
        constructor(status, body) {
            const message = body && typeof body === 'object' && body.error ? body.error : String(body);
            super(message);
            this.status = status;
            this.body = body;
        }
    }

    async function api(method, path, body, signal) {
        const init = { method, credentials: 'same-origin', headers: {}, signal };
        if (body !== undefined) {
            init.headers['Content-Type'] = 'application/json';
            init.body = JSON.stringify(body);
        }
        const response = await fetch(path, init);
        const type = response.headers.get('Content-Type') || '';
        const payload = type.includes('json') ? await response.json() : await response.text();
        if (!response.ok) {
            throw new ApiError(response.status, payload);
        }
        return payload;
    }

    const stepPath = (suffix) => `/api/steps/${encodeURIComponent(state.step)}/${suffix}`;

    // ---- Small helpers ----------------------------------------------------

    // An element with text and children; strings become text nodes.
    function el(tag, attributes = {}, ...children) {
        const node = document.createElement(tag);
        for (const [name, value] of Object.entries(attributes)) {
            if (name === 'text') {
                node.textContent = value;
            } else if (value !== undefined && value !== null && value !== false) {
                node.setAttribute(name, value === true ? '' : String(value));
            }
        }
        node.append(...children);
        return node;
    }

    function say(message) {
        ui.status.textContent = message;
    }

    function showAlert(message) {
        ui.alert.textContent = message;
        ui.alert.hidden = !message;
    }

    function failed(what, error) {
        showAlert(`${what}: ${error.message}${error.status ? ` (HTTP ${error.status})` : ''}`);
    }

    const plural = (count, word) => `${count} ${word}${count === 1 ? '' : 's'}`;

    // ---- Lines and rows -----------------------------------------------------

    // Which line holds which row: blank lines and comment lines ("#") hold
    // none, as import reads them. Rows count from 1, lines from 1.
    function linesOf(text) {
        const lineRow = [];
        const rowLine = [0];
        text.split('\n').forEach((line, at) => {
            const trimmed = line.trim();
            if (trimmed === '' || trimmed.startsWith('#')) {
                lineRow.push(0);
                return;
            }
            rowLine.push(at + 1);
            lineRow.push(rowLine.length - 1);
        });
        return { lineRow, rowLine };
    }

    function lineOfRow(row) {
        return state.lines.rowLine[row] || 0;
    }

    // The finding's first and last line in the editor.
    function lineSpan(finding) {
        const first = finding.line || lineOfRow(finding.row);
        const last = finding.endLine || lineOfRow(finding.endRow || finding.row) || first;
        return [first, Math.max(first, last)];
    }

    function offsetOfLine(text, line) {
        let offset = 0;
        for (let at = 1; at < line; ++at) {
            const next = text.indexOf('\n', offset);
            if (next < 0) {
                return text.length;
            }
            offset = next + 1;
        }
        return offset;
    }

    function lineAtOffset(text, offset) {
        let line = 1;
        for (let at = text.indexOf('\n'); at >= 0 && at < offset; at = text.indexOf('\n', at + 1)) {
            ++line;
        }
        return line;
    }

    // ---- The editor's gutter and marks -----------------------------------

    function renderGutter() {
        state.lines = linesOf(ui.editor.value);
        ui.gutterNumbers.textContent = state.lines.lineRow.map((row) => (row ? String(row) : '')).join('\n');
        renderMarks();
    }

    function markAt(line, className, title) {
        const top = `${(line - 1) * LINE_HEIGHT}px`;
        const mark = el('div', { class: `mark ${className}` });
        mark.style.top = top;
        if (title) {
            mark.title = title;
        }
        return mark;
    }

    // The findings' marks in the gutter and behind the text, and the
    // selected rows behind the text.
    function renderMarks() {
        const gutter = [];
        const backdrop = [];
        const worst = new Map();
        const order = { error: 3, warning: 2, note: 1 };
        for (const finding of state.findings) {
            const [line] = lineSpan(finding);
            if (!line) {
                continue;
            }
            const known = worst.get(line);
            const text = `${finding.severity}: ${finding.message} [${finding.code}]`;
            if (!known || order[finding.severity] > order[known.severity]) {
                worst.set(line, { severity: finding.severity, texts: [text, ...(known ? known.texts : [])] });
            } else {
                known.texts.push(text);
            }
        }
        for (const [line, mark] of worst) {
            gutter.push(markAt(line, `gutter-mark sev-${mark.severity}`, mark.texts.join('\n')));
            backdrop.push(markAt(line, `line-mark sev-${mark.severity}`));
        }
        for (const row of state.selectedRows) {
            const line = lineOfRow(row);
            if (line) {
                backdrop.push(markAt(line, 'line-mark selected-line'));
            }
        }
        ui.gutterMarks.replaceChildren(...gutter);
        ui.backdropInner.replaceChildren(...backdrop);
        syncScroll();
    }

    function syncScroll() {
        const { scrollTop, scrollLeft } = ui.editor;
        ui.gutterInner.style.transform = `translateY(${-scrollTop}px)`;
        ui.backdropInner.style.transform = `translate(${-scrollLeft}px, ${-scrollTop}px)`;
    }

    function scrollEditorToLine(line) {
        const top = (line - 1) * LINE_HEIGHT;
        const { scrollTop, clientHeight } = ui.editor;
        if (top < scrollTop || top + LINE_HEIGHT > scrollTop + clientHeight) {
            ui.editor.scrollTop = Math.max(0, top - clientHeight / 3);
        }
        syncScroll();
    }

    // Selects lines first..last of the editor's text.
    function selectLines(first, last, focus) {
        const text = ui.editor.value;
        const start = offsetOfLine(text, first);
        let end = offsetOfLine(text, last + 1);
        if (end > start && text[end - 1] === '\n') {
            --end;
        }
        if (focus) {
            ui.editor.focus({ preventScroll: true });
        }
        ui.editor.setSelectionRange(start, end);
        scrollEditorToLine(first);
    }

    function rowsOfEditorSelection() {
        const text = ui.editor.value;
        const first = lineAtOffset(text, ui.editor.selectionStart);
        const last = lineAtOffset(text, ui.editor.selectionEnd);
        const rows = [];
        for (let line = first; line <= last; ++line) {
            const row = state.lines.lineRow[line - 1];
            if (row) {
                rows.push(row);
            }
        }
        return rows;
    }

    // ---- The pictures ------------------------------------------------------

    // The row a drawn part stands for: the server marks it (data-row); a
    // picture without the mark still names it in the part's tooltip.
    function rowOfPart(part) {
        if (part.dataset.row) {
            return Number(part.dataset.row);
        }
        const title = part.querySelector(':scope > title');
        const match = title && /\(row (\d+)\)/.exec(title.textContent);
        return match ? Number(match[1]) : 0;
    }

    // Gives the picture's IDs a prefix of the panel's, so that two pictures
    // on the page never share an ID (and each arrow finds its own marker).
    function prefixIds(svg, prefix) {
        for (const node of svg.querySelectorAll('[id]')) {
            node.id = prefix + node.id;
        }
        for (const node of svg.querySelectorAll('[marker-start], [marker-mid], [marker-end], [fill^="url("], [stroke^="url("], [clip-path], [mask], [filter]')) {
            for (const attribute of [...node.attributes]) {
                if (attribute.value.includes('url(#')) {
                    attribute.value = attribute.value.replaceAll('url(#', `url(#${prefix}`);
                }
            }
        }
        for (const node of svg.querySelectorAll('use, a')) {
            for (const attribute of [...node.attributes]) {
                if (/(^|:)href$/.test(attribute.name) && attribute.value.startsWith('#')) {
                    attribute.value = `#${prefix}${attribute.value.slice(1)}`;
                }
            }
        }
    }

    // Makes `shown` (on the page) like `wanted` (just parsed), touching only
    // what differs, so that a picture that changed in a few boxes is not
    // laid out anew whole. The page's own marks (the class "selected") stay.
    function patchNode(shown, wanted) {
        if (shown.nodeType !== wanted.nodeType || shown.nodeName !== wanted.nodeName) {
            shown.replaceWith(document.importNode(wanted, true));
            return;
        }
        if (shown.nodeType !== Node.ELEMENT_NODE) {
            if (shown.nodeValue !== wanted.nodeValue) {
                shown.nodeValue = wanted.nodeValue;
            }
            return;
        }
        patchAttributes(shown, wanted);
        let child = shown.firstChild;
        let model = wanted.firstChild;
        while (model) {
            const nextModel = model.nextSibling;
            if (child) {
                const nextChild = child.nextSibling;
                patchNode(child, model);
                child = nextChild;
            } else {
                shown.append(document.importNode(model, true));
            }
            model = nextModel;
        }
        while (child) {
            const nextChild = child.nextSibling;
            child.remove();
            child = nextChild;
        }
    }

    function patchAttributes(shown, wanted) {
        for (const attribute of [...shown.attributes]) {
            if (!wanted.hasAttribute(attribute.name) && attribute.name !== 'class') {
                shown.removeAttribute(attribute.name);
            }
        }
        for (const attribute of wanted.attributes) {
            if (attribute.name === 'class') {
                const kept = shown.classList.contains('selected') ? ' selected' : '';
                if (shown.getAttribute('class') !== attribute.value + kept) {
                    shown.setAttribute('class', attribute.value + kept);
                }
            } else if (shown.getAttribute(attribute.name) !== attribute.value) {
                shown.setAttribute(attribute.name, attribute.value);
            }
        }
    }

    // Marks each drawn part that stands for a row (class "part", data-row),
    // the hooks of the selection.
    function markParts(svg) {
        for (const part of svg.querySelectorAll('g.box, g.fork, g.join')) {
            const row = rowOfPart(part);
            if (row) {
                part.setAttribute('data-row', String(row));
                part.classList.add('part');
            }
        }
    }

    // Shows the server's picture, or its text when the answer is not SVG;
    // the same picture as shown is left alone, a changed one patched.
    function showPicture(container, picture, label) {
        if (state.pictures.get(container) === picture) {
            return;
        }
        state.pictures.set(container, picture);
        const trimmed = (picture || '').trimStart();
        if (!trimmed.startsWith('<')) {
            container.replaceChildren(el('pre', { class: 'blocks-text', text: picture || '' }));
            return;
        }
        // Read by the HTML parser, into an inert document: half the time of
        // the XML parser on a large chart.
        const parsed = new DOMParser().parseFromString(trimmed.replace(/^<\?xml[^>]*>/, ''), 'text/html');
        const svg = parsed.querySelector('svg');
        if (!svg || svg.namespaceURI !== SVG_NS) {
            container.replaceChildren(el('p', { class: 'error-text', text: 'The picture could not be read.' }));
            return;
        }
        prefixIds(svg, `${container.id}-`);
        svg.setAttribute('role', 'group');
        svg.setAttribute('aria-label', label);
        markParts(svg);
        const shown = container.firstElementChild;
        if (shown && shown.namespaceURI === SVG_NS && shown.localName === 'svg') {
            patchNode(shown, svg);
        } else {
            container.replaceChildren(document.importNode(svg, true));
        }
    }

    function chartParts() {
        return [...ui.chart.querySelectorAll('g.part')];
    }

    function showSelectionInChart(scroll) {
        let first = null;
        let count = 0;
        for (const container of [ui.chart, ui.rules]) {
            for (const part of container.querySelectorAll('g.part')) {
                const selected = state.selectedRows.has(Number(part.dataset.row));
                part.classList.toggle('selected', selected);
                if (selected && container === ui.chart) {
                    first = first || part;
                    ++count;
                }
            }
        }
        ui.chartSelection.textContent = state.selectedRows.size
            ? `${plural(count, 'part')} of the chart selected`
            : '';
        if (scroll && first) {
            first.scrollIntoView({ block: 'nearest', inline: 'nearest' });
        }
    }

    // Selects rows in the editor's marks and in the pictures.
    function selectRows(rows, { scrollChart = true } = {}) {
        state.selectedRows = new Set(rows);
        renderMarks();
        showSelectionInChart(scrollChart);
    }

    function onChartClick(event) {
        const part = event.target.closest('g.part');
        if (!part) {
            return;
        }
        goToRow(Number(part.dataset.row), false);
    }

    // Selects the row in the pictures and its line in the editor.
    function goToRow(row, focusEditor) {
        selectRows([row], { scrollChart: false });
        const line = lineOfRow(row);
        if (line) {
            selectLines(line, line, focusEditor);
        }
        showSelectionInChart(true);
    }

    function onChartKey(event) {
        const parts = chartParts().sort((a, b) => a.dataset.row - b.dataset.row);
        if (!parts.length) {
            return;
        }
        const current = parts.findIndex((part) => part.classList.contains('selected'));
        let next = current;
        if (event.key === 'ArrowDown' || event.key === 'ArrowRight') {
            next = Math.min(parts.length - 1, current + 1);
        } else if (event.key === 'ArrowUp' || event.key === 'ArrowLeft') {
            next = current < 0 ? 0 : Math.max(0, current - 1);
        } else if (event.key === 'Home') {
            next = 0;
        } else if (event.key === 'End') {
            next = parts.length - 1;
        } else if (event.key === 'Enter' && current >= 0) {
            event.preventDefault();
            goToRow(Number(parts[current].dataset.row), true);
            return;
        } else {
            return;
        }
        event.preventDefault();
        goToRow(Number(parts[next].dataset.row), false);
    }

    // ---- Diffs ---------------------------------------------------------------

    function showDiff(pre, diff, none) {
        if (!diff) {
            pre.replaceChildren(el('span', { class: 'diff-none', text: none }));
            return;
        }
        const lines = diff.replace(/\n$/, '').split('\n');
        const kinds = { '+': 'diff-add', '-': 'diff-del', '@': 'diff-hunk' };
        pre.replaceChildren(
            ...lines.map((line) => {
                const kind = line.startsWith('+++') || line.startsWith('---') ? 'diff-file' : kinds[line[0]];
                return el('span', { class: `diff-line ${kind || ''}`.trim(), text: `${line}\n` });
            }),
        );
    }

    async function refreshDiff() {
        if (state.step === null) {
            return;
        }
        try {
            const answer = await api('POST', stepPath('diff'), { text: ui.editor.value });
            showDiff(ui.diff, answer.diff, 'No difference from the stored rows.');
        } catch (error) {
            failed('Diff', error);
        }
    }

    // ---- Checking ------------------------------------------------------------

    function scheduleCheck() {
        clearTimeout(state.checkTimer);
        state.checkTimer = setTimeout(check, CHECK_PAUSE_MS);
    }

    // Checks the editor's rows; an answer to older text than the last asked
    // about is dropped.
    async function check() {
        clearTimeout(state.checkTimer);
        if (state.step === null) {
            return;
        }
        const text = ui.editor.value;
        const seq = ++state.checkSeq;
        if (state.checkAbort) {
            state.checkAbort.abort();
        }
        const abort = new AbortController();
        state.checkAbort = abort;
        try {
            const answer = await api('POST', stepPath('check'), { text }, abort.signal);
            if (seq !== state.checkSeq) {
                return;
            }
            showCheck(text, answer);
            if (state.activeTab === 'diff') {
                refreshDiff();
            }
        } catch (error) {
            if (error.name === 'AbortError' || seq !== state.checkSeq) {
                return;
            }
            showRefusedText(text, error);
        }
    }

    function showCheck(text, answer) {
        const lint = answer.lint || { findings: [], summary: { errors: 0, warnings: 0, notes: 0 } };
        state.checkedText = text;
        const findings = lint.findings || [];
        // The same findings as shown keep their list as it is (a preview
        // open, the finding selected).
        const listed = JSON.stringify(findings);
        const same = listed === state.listedFindings;
        state.findings = findings;
        state.listedFindings = listed;
        const { errors = 0, warnings = 0, notes = 0 } = lint.summary || {};
        ui.lintSummary.textContent = `${plural(errors, 'error')}, ${plural(warnings, 'warning')}, ${plural(notes, 'note')}`;
        ui.lintSummary.className = `lint-summary${errors ? ' has-errors' : warnings ? ' has-warnings' : ''}`;
        showPicture(ui.chart, answer.chart, `Chart of step ${state.step}`);
        state.rules = answer.rulesPicture || answer.rules;
        if (state.activeTab === 'rules') {
            showRules();
        }
        ui.chart.classList.remove('stale');
        if (!same) {
            renderFindings();
        }
        renderMarks();
        showSelectionInChart(false);
        reportRefresh();
    }

    // The text is not rows import would take (a line that is not a row):
    // the server's reason stands in for the findings, the pictures stay.
    function showRules() {
        showPicture(ui.rules, state.rules, `The rules' reading of step ${state.step}`);
        showSelectionInChart(false);
    }

    function showRefusedText(text, error) {
        state.checkedText = text;
        state.listedFindings = null;
        state.findings = [];
        const match = /(?:line |:)(\d+)(?::|\b)/.exec(error.message);
        if (error.status === 400 && match) {
            state.findings = [{ line: Number(match[1]), severity: 'error', code: 'not-a-row', message: error.message, fixes: [] }];
        }
        ui.lintSummary.textContent = error.status === 400 ? `Not rows: ${error.message}` : `Not checked: ${error.message}`;
        ui.lintSummary.className = 'lint-summary has-errors';
        ui.chart.classList.add('stale');
        renderFindings();
        renderMarks();
        reportRefresh();
    }

    // How long after the last keystroke the page showed the check of it:
    // taken once the frame that shows it has been drawn.
    function reportRefresh() {
        const typedAt = state.typedAt;
        const seq = state.checkSeq;
        state.typedAt = 0;
        requestAnimationFrame(() =>
            setTimeout(() => {
                if (typedAt) {
                    const elapsed = Math.round(performance.now() - typedAt);
                    ui.refresh.textContent = `(shown ${elapsed} ms after the last keystroke)`;
                    ui.refresh.dataset.ms = String(elapsed);
                }
                document.body.dataset.checked = String(seq);
            }, 0),
        );
    }

    // ---- Findings and fixes ----------------------------------------------------

    function rowsOfFinding(finding) {
        const rows = [];
        const last = finding.endRow || finding.row;
        for (let row = finding.row; row && row <= last; ++row) {
            rows.push(row);
        }
        return rows;
    }

    function selectFinding(index) {
        const finding = state.findings[index];
        if (!finding) {
            return;
        }
        const [first, last] = lineSpan(finding);
        if (first) {
            selectLines(first, last, false);
        }
        selectRows(rowsOfFinding(finding));
        for (const item of ui.findings.children) {
            item.classList.toggle('current', Number(item.dataset.index) === index);
        }
    }

    function where(finding) {
        const [first, last] = lineSpan(finding);
        if (finding.row) {
            const end = finding.endRow && finding.endRow !== finding.row ? `\u2013${finding.endRow}` : '';
            return `Row ${finding.row}${end}`;
        }
        return first === last ? `Line ${first}` : `Lines ${first}\u2013${last}`;
    }

    function renderFindings() {
        if (!state.findings.length) {
            ui.findings.replaceChildren(el('li', { class: 'no-findings', text: 'No findings.' }));
            return;
        }
        ui.findings.replaceChildren(...state.findings.map(renderFinding));
    }

    function renderFinding(finding, index) {
        const level = finding.level && finding.level !== 'both' ? ` (${finding.level} level)` : '';
        const target = el(
            'button',
            { type: 'button', class: 'finding-target', 'aria-describedby': `finding-${index}-message` },
            el('span', { class: 'finding-where', text: where(finding) }),
            ' ',
            el('span', { class: `severity sev-${finding.severity}`, text: finding.severity }),
            ' ',
            el('span', { class: 'code', text: finding.code }),
        );
        target.addEventListener('click', () => selectFinding(index));
        const item = el(
            'li',
            { class: `finding sev-${finding.severity}`, 'data-index': index },
            target,
            el('p', { class: 'finding-message', id: `finding-${index}-message`, text: finding.message + level }),
        );
        const fixes = finding.fixes || [];
        if (fixes.length) {
            item.append(el('ul', { class: 'fixes', 'aria-label': `Fixes of ${where(finding)}` }, ...fixes.map((fix, at) => renderFix(finding, index, fix, at))));
        }
        return item;
    }

    function renderFix(finding, findingIndex, fix, fixIndex) {
        const id = `fix-${findingIndex}-${fixIndex}`;
        const preview = el('pre', { class: 'diff fix-preview', id: `${id}-diff`, hidden: true, tabindex: 0, 'aria-label': `Diff of the fix: ${fix.summary}` });
        const previewButton = el('button', { type: 'button', 'aria-expanded': 'false', 'aria-controls': preview.id, 'aria-describedby': `${id}-summary`, text: 'Preview' });
        const applyButton = el('button', { type: 'button', class: 'apply', 'aria-describedby': `${id}-summary`, text: 'Apply' });
        previewButton.addEventListener('click', () => togglePreview(findingIndex, fixIndex, previewButton, preview));
        applyButton.addEventListener('click', () => applyFix(finding, fix));
        return el(
            'li',
            { class: 'fix' },
            el('p', { class: 'fix-summary', id: `${id}-summary` }, el('span', { class: `kind kind-${fix.kind}`, text: fix.kind }), ' ', fix.summary),
            el('p', { class: 'fix-consequence', text: fix.consequence }),
            el('div', { class: 'fix-actions' }, previewButton, applyButton),
            preview,
        );
    }

    async function togglePreview(findingIndex, fixIndex, button, preview) {
        const open = button.getAttribute('aria-expanded') !== 'true';
        button.setAttribute('aria-expanded', String(open));
        preview.hidden = !open;
        if (!open || preview.childNodes.length) {
            return;
        }
        const fix = state.findings[findingIndex].fixes[fixIndex];
        if (fix.diff) {
            showDiff(preview, fix.diff, 'The fix changes no row.');
            return;
        }
        try {
            const answer = await api('POST', stepPath('fix'), { text: state.checkedText, finding: findingIndex, fix: fixIndex });
            showDiff(preview, answer.diff, 'The fix changes no row.');
        } catch (error) {
            failed('Preview', error);
        }
    }

    const sameFinding = (a, b) => a.code === b.code && a.row === b.row && a.endRow === b.endRow;

    // Applies the fix to the editor's rows as they are now: when they changed
    // since the findings were made, they are checked again and the same
    // finding and fix looked up there.
    async function applyFix(finding, fix) {
        if (ui.editor.value !== state.checkedText) {
            await check();
        }
        const findingIndex = state.findings.findIndex((found) => sameFinding(found, finding));
        const fixIndex = findingIndex < 0 ? -1 : (state.findings[findingIndex].fixes || []).findIndex((found) => found.summary === fix.summary);
        if (fixIndex < 0) {
            say('That fix no longer applies to the rows as they are now.');
            return;
        }
        try {
            const answer = await api('POST', stepPath('fix'), { text: state.checkedText, finding: findingIndex, fix: fixIndex });
            replaceEditorText(answer.text);
            say(`Applied: ${fix.summary}`);
            await check();
        } catch (error) {
            failed('Apply', error);
        }
    }

    // Puts new text in the editor as one edit that Ctrl+Z takes back.
    function replaceEditorText(text) {
        ui.editor.focus({ preventScroll: true });
        ui.editor.select();
        if (!document.execCommand('insertText', false, text) || ui.editor.value !== text) {
            ui.editor.value = text;
        }
        onEdited();
    }

    // ---- Steps -------------------------------------------------------------------

    async function loadSteps() {
        const answer = await api('GET', '/api/steps');
        state.steps = answer.steps || [];
        renderSteps();
    }

    function renderSteps() {
        ui.stepList.replaceChildren(
            ...state.steps.map((step) => {
                const counts = el(
                    'span',
                    { class: 'step-counts' },
                    el('span', { class: step.errors ? 'count sev-error' : 'count', text: plural(step.errors || 0, 'error') }),
                    ', ',
                    el('span', { class: step.warnings ? 'count sev-warning' : 'count', text: plural(step.warnings || 0, 'warning') }),
                );
                const button = el(
                    'button',
                    { type: 'button', class: 'step', 'data-step': step.step, 'aria-current': step.step === state.step ? 'true' : null },
                    el('span', { class: 'step-name', text: step.name || `Step ${step.step}` }),
                    el('span', { class: 'step-meta', text: `step ${step.step} \u00b7 ${plural(step.rows, 'row')}` }),
                    counts,
                );
                button.addEventListener('click', () => openStep(step.step));
                return el('li', {}, button);
            }),
        );
    }

    const isDirty = () => state.step !== null && ui.editor.value !== state.storedText;

    function updateDirty() {
        ui.dirty.hidden = !isDirty();
    }

    async function openStep(id, { discard = false } = {}) {
        if (!discard && isDirty() && id !== state.step && !window.confirm('The rows have unsaved changes. Open the other step and drop them?')) {
            return;
        }
        try {
            const answer = await api('GET', `/api/steps/${encodeURIComponent(id)}/rows`);
            state.step = answer.step ?? id;
            state.version = answer.version;
            state.storedText = answer.text;
            state.selectedRows = new Set();
            state.findings = [];
            state.listedFindings = null;
            ui.editor.value = answer.text;
            ui.editor.scrollTop = 0;
            const step = state.steps.find((known) => known.step === state.step);
            const name = step && step.name ? `: ${step.name}` : '';
            ui.stepTitle.textContent = `Step ${state.step}${name}`;
            ui.editorLabel.textContent = `Rows of step ${state.step}`;
            ui.exportLink.href = stepPath('export');
            ui.exportLink.setAttribute('download', `step-${state.step}.xml`);
            history.replaceState(null, '', `/#step=${state.step}`);
            hideConflict();
            showAlert('');
            renderSteps();
            renderGutter();
            updateDirty();
            say(`Opened step ${state.step}`);
            await check();
            if (state.activeTab === 'diff') {
                refreshDiff();
            }
        } catch (error) {
            failed(`Opening step ${id}`, error);
        }
    }

    // ---- Saving ----------------------------------------------------------------------

    async function save(version = state.version) {
        if (state.step === null) {
            return;
        }
        const text = ui.editor.value;
        state.saving = true;
        try {
            const answer = await api('PUT', stepPath('rows'), { version, text });
            state.version = answer.version;
            state.storedText = text;
            hideConflict();
            showAlert('');
            updateDirty();
            say(`Saved step ${state.step}: ${plural(answer.written, 'row')} written`);
            await loadSteps();
            if (state.activeTab === 'diff') {
                refreshDiff();
            }
        } catch (error) {
            if (error.status === 409) {
                showConflict(error.body);
            } else {
                failed('Saving', error);
            }
        } finally {
            state.saving = false;
        }
        if (state.changedWhileSaving) {
            state.changedWhileSaving = false;
            await storeChanged();
        }
    }

    // ---- Changes in the store ----------------------------------------------------
    // The server tells of each commit to the store, whoever made it: the
    // step list is read again, and the open step too while it holds no
    // edits; with edits, a note says so, and Save shows the difference.

    async function watchStore() {
        let seen = -1;
        for (;;) {
            let answer;
            try {
                answer = await api('GET', `/api/changes?after=${seen}`);
            } catch (error) {
                await new Promise((resolve) => setTimeout(resolve, 2000));
                continue;
            }
            if (!answer.watching) {
                return;
            }
            if (seen >= 0 && answer.changes > seen) {
                await storeChanged();
            }
            seen = answer.changes;
        }
    }

    async function storeChanged() {
        if (state.saving) {
            state.changedWhileSaving = true;
            return;
        }
        try {
            await loadSteps();
            if (state.step === null) {
                return;
            }
            const answer = await api('GET', stepPath('rows'));
            if (answer.version === state.version) {
                return;
            }
            if (isDirty()) {
                showAlert(`Step ${state.step} changed in the store since it was opened; Save shows the difference.`);
                return;
            }
            await openStep(state.step, { discard: true });
            say(`Step ${state.step} changed in the store: shown as it is stored now`);
        } catch (error) {
            failed('Reading the changed store', error);
        }
    }

    function showConflict(body) {
        state.conflictVersion = body.version;
        ui.conflictMessage.textContent = `Step ${state.step} changed in the store since it was opened: ${body.error}. Nothing was saved.`;
        showDiff(ui.conflictDiff, body.diff, 'The stored rows are the same as yours.');
        ui.conflict.hidden = false;
        say(`Not saved: step ${state.step} changed in the store since it was opened`);
        $('conflict-heading').focus();
    }

    function hideConflict() {
        ui.conflict.hidden = true;
        state.conflictVersion = null;
    }

    // ---- BatchML in and out --------------------------------------------------------

    async function onImportFile() {
        const file = ui.importFile.files[0];
        if (!file) {
            return;
        }
        ui.importFile.value = '';
        try {
            state.importText = await file.text();
            const listing = await api('POST', '/api/batchml/list', { batchml: state.importText });
            const charts = listing.charts || [];
            ui.importChart.replaceChildren(
                ...charts.map((chart) =>
                    el('option', {
                        value: chart.id,
                        text: `"${chart.id}" ${chart.level} (${chart.owner}): ${plural(chart.steps, 'step')}, ${plural(chart.transitions, 'transition')}`,
                    }),
                ),
            );
            ui.importFileName.textContent = `File: ${file.name}`;
            const highest = state.steps.reduce((most, step) => Math.max(most, step.step), 0);
            ui.importStep.value = String(highest + 1);
            ui.importError.hidden = true;
            ui.importDialog.showModal();
            ui.importChart.focus();
        } catch (error) {
            failed(`Reading ${file.name}`, error);
        }
    }

    async function onImportSubmit(event) {
        event.preventDefault();
        const step = Number(ui.importStep.value);
        if (!Number.isInteger(step) || step < 1) {
            ui.importError.textContent = 'The step is a whole number from 1.';
            ui.importError.hidden = false;
            return;
        }
        if (isDirty() && !window.confirm('The rows open have unsaved changes. Import and open the imported step, dropping them?')) {
            return;
        }
        try {
            const body = { step, batchml: state.importText };
            if (ui.importChart.value) {
                body.chart = ui.importChart.value;
            }
            const answer = await api('POST', '/api/import', body);
            ui.importDialog.close();
            await loadSteps();
            await openStep(answer.step ?? step, { discard: true });
            say(`Imported: ${plural(answer.written, 'row')} written to step ${answer.step ?? step}`);
        } catch (error) {
            ui.importError.textContent = error.message;
            ui.importError.hidden = false;
        }
    }

    // ---- Tabs --------------------------------------------------------------------------

    const tabs = ['chart', 'rules', 'diff'];

    function selectTab(name, focus) {
        state.activeTab = name;
        for (const tab of tabs) {
            const button = $(`tab-${tab}`);
            const active = tab === name;
            button.setAttribute('aria-selected', String(active));
            button.tabIndex = active ? 0 : -1;
            $(`panel-${tab}`).hidden = !active;
            if (active && focus) {
                button.focus();
            }
        }
        if (name === 'diff') {
            refreshDiff();
        } else if (name === 'rules') {
            showRules();
        }
    }

    function onTabKey(event) {
        const at = tabs.indexOf(state.activeTab);
        const moves = { ArrowRight: 1, ArrowLeft: -1, Home: -at, End: tabs.length - 1 - at };
        if (!(event.key in moves)) {
            return;
        }
        event.preventDefault();
        selectTab(tabs[(at + moves[event.key] + tabs.length) % tabs.length], true);
    }

    // ---- Keys and wiring ------------------------------------------------------------

    function moveFinding(step) {
        if (!state.findings.length) {
            return;
        }
        const current = [...ui.findings.children].findIndex((item) => item.classList.contains('current'));
        const next = current < 0 ? (step > 0 ? 0 : state.findings.length - 1) : (current + step + state.findings.length) % state.findings.length;
        selectFinding(next);
        ui.findings.children[next].querySelector('.finding-target').focus();
    }

    function onKey(event) {
        const command = event.ctrlKey || event.metaKey;
        if (command && !event.shiftKey && event.key.toLowerCase() === 's') {
            event.preventDefault();
            save();
        } else if (command && event.key === 'Enter') {
            event.preventDefault();
            check();
        } else if (command && event.shiftKey && event.key.toLowerCase() === 'd') {
            event.preventDefault();
            selectTab('diff', false);
        } else if (event.key === 'F8') {
            event.preventDefault();
            moveFinding(event.shiftKey ? -1 : 1);
        }
    }

    function onEdited() {
        state.typedAt = performance.now();
        renderGutter();
        updateDirty();
        scheduleCheck();
    }

    function onCaret() {
        const rows = rowsOfEditorSelection();
        const same = rows.length === state.selectedRows.size && rows.every((row) => state.selectedRows.has(row));
        if (!same) {
            selectRows(rows);
        }
    }

    function wire() {
        ui.editor.addEventListener('input', onEdited);
        ui.editor.addEventListener('scroll', syncScroll);
        ui.editor.addEventListener('click', onCaret);
        ui.editor.addEventListener('keyup', onCaret);
        ui.chart.addEventListener('click', onChartClick);
        ui.rules.addEventListener('click', (event) => {
            const part = event.target.closest('g.part');
            if (part) {
                goToRow(Number(part.dataset.row), false);
            }
        });
        ui.chart.addEventListener('keydown', onChartKey);
        $('check-button').addEventListener('click', check);
        $('diff-button').addEventListener('click', () => selectTab('diff', false));
        $('save-button').addEventListener('click', () => save());
        $('revert-button').addEventListener('click', () => state.step !== null && openStep(state.step, { discard: true }));
        $('conflict-overwrite').addEventListener('click', () => save(state.conflictVersion));
        $('conflict-load').addEventListener('click', () => openStep(state.step, { discard: true }));
        $('conflict-close').addEventListener('click', () => {
            hideConflict();
            ui.editor.focus();
        });
        $('conflict-heading').tabIndex = -1;
        for (const tab of tabs) {
            $(`tab-${tab}`).addEventListener('click', () => selectTab(tab, false));
            $(`tab-${tab}`).addEventListener('keydown', onTabKey);
        }
        ui.importFile.addEventListener('change', onImportFile);
        ui.importForm.addEventListener('submit', onImportSubmit);
        $('import-cancel').addEventListener('click', () => ui.importDialog.close());
        document.addEventListener('keydown', onKey);
        window.addEventListener('beforeunload', (event) => {
            if (isDirty()) {
                event.preventDefault();
            }
        });
    }

    async function start() {
        wire();
        renderGutter();
        try {
            await loadSteps();
        } catch (error) {
            failed('Reading the steps', error);
            return;
        }
        watchStore();
        const asked = /step=(\d+)/.exec(location.hash);
        const first = asked ? Number(asked[1]) : state.steps.length ? state.steps[0].step : null;
        if (first !== null) {
            await openStep(first);
        } else {
            history.replaceState(null, '', '/');
            say('The model holds no step yet: import a BatchML file to add one.');
        }
    }

    start();
})();
