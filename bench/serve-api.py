#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""The workbench's API against the commands it shares its code with.

On a step of 1,000 rows (166 parallel blocks of two described operations,
every twentieth of one branch only, which lint warns of with a fix, and
four operations), measured side by side in one run, interleaved:

- GET /api/steps/1/lint against `zrshared lint 1 --json`,
- GET /api/steps/1/chart against `zrshared diagram 1 --format svg`,
- POST /api/steps/1/check of the step's text (lint, chart and block lists in
  one answer, what the page asks after each pause in typing) against
  `zrshared lint FILE --json` and `zrshared diagram 1 --format svg` together,
- GET /static/app.css, what HTTP costs alone.

An API figure is the time from the request's first byte to the answer's
last, on a connection kept open as a browser keeps it; a command's is its
whole run, process start included, which is what a page without the server
would wait for. Requests are spaced to stay under the server's bound of 50 a
second.

    bench/serve-api.py BUILD_DIR [RUNS]
"""
import http.client
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time


def step_text():
    lines = []
    for i in range(166):
        lines += [f"Start Parallel {9000 + i}", "Series", f"Operation {2 * i + 1}: Charge {i}",
                  "Series", f"Operation {2 * i + 2}: Heat {i}", "End Parallel"]
        if i % 20 == 19:
            lines[-3] = f"Operation {5000 + i}"  # a block of one branch: a warning with a fix
    lines += [f"Operation {1000 + i}" for i in range(1, 5)]
    return "\n".join(lines) + "\n"


def main():
    tool = os.path.join(os.path.abspath(sys.argv[1]), "tools", "zrshared", "zrshared")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 30
    with tempfile.TemporaryDirectory() as work:
        model = os.path.join(work, "model.db")
        recipe = os.path.join(work, "step.txt")
        with open(recipe, "w", encoding="utf-8") as out:
            out.write(step_text())
        subprocess.run([tool, "--quiet", "init", model], check=True)
        subprocess.run([tool, "--quiet", "import", model, "1", recipe], check=True)
        server = subprocess.Popen([tool, "--model", model, "serve", "--port", "0"],
                                  stdout=subprocess.PIPE, text=True)
        try:
            measure(tool, model, recipe, server.stdout.readline().strip(), runs)
        finally:
            server.terminate()
            server.wait()


def measure(tool, model, recipe, url, runs):
    address, token = url[len("http://"):].split("/?token=")
    host, port = address.rsplit(":", 1)
    connection = http.client.HTTPConnection(host, int(port))
    headers = {"Authorization": "Bearer " + token}
    check_body = json.dumps({"text": step_text()})

    def api(method, path, body=None):
        sent = dict(headers)
        if body is not None:
            sent["Content-Type"] = "application/json"
        start = time.perf_counter()
        connection.request(method, path, body=body, headers=sent)
        answer = connection.getresponse()
        answer.read()
        took = time.perf_counter() - start
        if answer.status != 200:
            raise SystemExit(f"{method} {path}: status {answer.status}")
        return took

    def command(*args):
        start = time.perf_counter()
        subprocess.run([tool, "--model", model, *args], check=False,
                       stdout=subprocess.DEVNULL)
        return time.perf_counter() - start

    cases = {
        "page file": lambda: api("GET", "/static/app.css"),
        "lint API": lambda: api("GET", "/api/steps/1/lint"),
        "lint command": lambda: command("lint", "1", "--json"),
        "chart API": lambda: api("GET", "/api/steps/1/chart"),
        "chart command": lambda: command("diagram", "1", "--format", "svg"),
        "check API": lambda: api("POST", "/api/steps/1/check", check_body),
        "lint FILE command": lambda: command("lint", recipe, "--json"),
    }
    times = {name: [] for name in cases}
    for _ in range(runs + 2):  # the first two runs warm up
        for name, case in cases.items():
            times[name].append(case())
            time.sleep(0.03)  # under 50 requests a second
    ms = {name: 1000 * statistics.median(values[2:]) for name, values in times.items()}
    print(f"medians of {runs} runs, in ms")
    print(f"page file (HTTP alone): {ms['page file']:.2f}")
    print(f"lint:  API {ms['lint API']:.2f}, command {ms['lint command']:.2f}: "
          f"command/API {ms['lint command'] / ms['lint API']:.1f}x")
    print(f"chart: API {ms['chart API']:.2f}, command {ms['chart command']:.2f}: "
          f"command/API {ms['chart command'] / ms['chart API']:.1f}x")
    both = ms["lint FILE command"] + ms["chart command"]
    print(f"check: API {ms['check API']:.2f}, lint FILE + diagram commands {both:.2f}: "
          f"commands/API {both / ms['check API']:.1f}x")


if __name__ == "__main__":
    main()
