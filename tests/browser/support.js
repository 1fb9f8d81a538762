// SPDX-License-Identifier: Apache-2.0
// What the workbench's browser tests stand on: the tool run on a model store
// of their own in a temporary folder, `zrshared serve` started on it, and
// Debian's chromium found on PATH.
'use strict';

const { spawn, spawnSync } = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');

const tool = process.env.ZRSHARED_TOOL;
const sourceDir = process.env.ZR_SOURCE_DIR || path.resolve(__dirname, '..', '..');

// Runs the tool; a status outside `statuses` fails with what it said.
function runTool(args, { input, statuses = [0] } = {}) {
    const run = spawnSync(tool, args, { input, encoding: 'utf8', maxBuffer: 64 << 20 });
    if (run.error) {
        throw run.error;
    }
    if (!statuses.includes(run.status)) {
        throw new Error(`zrshared ${args.join(' ')}: status ${run.status}: ${run.stderr}`);
    }
    return run.stdout;
}

function temporaryFolder() {
    return fs.mkdtempSync(path.join(os.tmpdir(), 'zr-workbench-'));
}

// A model store holding the built-in sample model: its dump, loaded.
function sampleStore(folder) {
    const dump = path.join(folder, 'sample.dump');
    const store = path.join(folder, 'model.db');
    runTool(['--quiet', 'dump', '-o', dump]);
    runTool(['--quiet', 'load', store, dump]);
    return store;
}

function importRows(store, step, text) {
    runTool(['--quiet', 'import', store, String(step), '-'], { input: text });
}

// Starts `zrshared serve` on the store at a free port and reads the address
// it prints.
function startServer(store) {
    const child = spawn(tool, ['serve', '--model', store, '--port', '0'], { stdio: ['ignore', 'pipe', 'pipe'] });
    let stderr = '';
    child.stderr.setEncoding('utf8');
    child.stderr.on('data', (chunk) => {
        stderr += chunk;
    });
    const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal, stderr })));
    const address = new Promise((resolve, reject) => {
        let stdout = '';
        const timer = setTimeout(() => reject(new Error(`zrshared serve printed no address: ${stderr}`)), 20000);
        child.stdout.setEncoding('utf8');
        child.stdout.on('data', (chunk) => {
            stdout += chunk;
            const match = /^(http:\/\/[^\s/]+)\/\?token=([0-9a-f]{64})$/m.exec(stdout);
            if (match) {
                clearTimeout(timer);
                resolve({ url: match[0], origin: match[1], token: match[2] });
            }
        });
        exited.then(({ code }) => {
            clearTimeout(timer);
            reject(new Error(`zrshared serve ended with status ${code}: ${stderr}`));
        });
    });
    return address.then((found) => ({
        ...found,
        // Stops the server as SIGTERM does; resolves to how it ended.
        stop() {
            child.kill('SIGTERM');
            return exited;
        },
    }));
}

// One request by node's own client, so that Host and Origin can be anything.
function request(origin, { method = 'GET', path: target = '/', headers = {}, body } = {}) {
    const url = new URL(target, origin);
    return new Promise((resolve, reject) => {
        const sent = http.request({ host: url.hostname, port: url.port, method, path: url.pathname + url.search, headers }, (answer) => {
            let text = '';
            answer.setEncoding('utf8');
            answer.on('data', (chunk) => {
                text += chunk;
            });
            answer.on('end', () => resolve({ status: answer.statusCode, headers: answer.headers, text }));
        });
        sent.on('error', reject);
        sent.end(body);
    });
}

// Debian's chromium on PATH (or CHROMIUM), never a browser of Playwright's.
function chromiumPath() {
    if (process.env.CHROMIUM) {
        return process.env.CHROMIUM;
    }
    for (const folder of (process.env.PATH || '').split(path.delimiter)) {
        const candidate = path.join(folder, 'chromium');
        try {
            fs.accessSync(candidate, fs.constants.X_OK);
            return candidate;
        } catch {
            // not in this folder
        }
    }
    return null;
}

const chromiumArgs = [
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
];

module.exports = {
    chromiumArgs,
    chromiumPath,
    importRows,
    request,
    runTool,
    sampleStore,
    sourceDir,
    startServer,
    temporaryFolder,
    tool,
};
