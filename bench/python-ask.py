#!/usr/bin/python3
# SPDX-License-Identifier: Apache-2.0
"""The Python module's Model.ask against `zrshared ask -` on the same
questions: 10,000 questions about a step of 8,000 rows (the ask grid's
inputs, bench/ask-grid.sh, at nesting 0), timed side by side in one run.

    bench/python-ask.py BUILD_DIR [BEFORE_BUILD_DIR]
    ZR_PYASK_RUNS=20 bench/python-ask.py BUILD_DIR    # more runs of each side
    ZR_PYASK_ROWS=240000 bench/python-ask.py BUILD_DIR

Each build is measured in a process of its own (one process loads one
`zrshared` module): the rounds take turns, the tool's run (a process
answering the questions from a file into /dev/null) then the module's
(Model opened, then one model.ask a question, each model made afresh, so
that it keeps nothing from the round before, as the tool's process
does not). A figure is the fastest run of each side and their ratio,
module over tool. Python's own start and the module's import are left out;
the tool's start is in, being part of what a caller of `ask -` pays.
"""
import os
import subprocess
import sys
import tempfile
import time


def tool_of(build):
    return os.path.join(build, "tools", "zrshared", "zrshared")


def make_inputs(build, folder, rows):
    """The ask grid's step of `rows` rows in a model store, and its questions."""
    rows_file = os.path.join(folder, "rows.txt")
    questions = os.path.join(folder, "questions.txt")
    model = os.path.join(folder, "model.db")
    subprocess.run([os.path.join(build, "bench", "ask_grid_inputs"), str(rows), "0", rows_file,
                    questions], check=True)
    subprocess.run([tool_of(build), "--quiet", "init", model], check=True)
    with open(rows_file) as given:
        subprocess.run([tool_of(build), "--quiet", "import", model, "1"], stdin=given, check=True)
    return model, questions


def parsed_questions(path):
    with open(path) as lines:
        return [(int(words[0]), words[1], tuple(int(w) for w in words[2:]))
                for words in (line.split() for line in lines)]


def time_tool(tool, model, questions):
    with open(questions) as given:
        start = time.perf_counter()
        subprocess.run([tool, "--model", model, "ask", "-"], stdin=given,
                       stdout=subprocess.DEVNULL, check=True)
        return time.perf_counter() - start


def time_module(zrshared, model, questions):
    start = time.perf_counter()
    opened = zrshared.Model(model)
    for step, name, args in questions:
        opened.ask(step, name, *args)
    return time.perf_counter() - start


def measure(build, model, questions_path, runs):
    """In the child: prints the fastest run of the tool and of the module."""
    sys.path.insert(0, os.path.join(build, "bindings", "python"))
    import zrshared
    questions = parsed_questions(questions_path)
    tool = tool_of(build)
    # The same answers, or the figure would compare different work.
    with open(questions_path) as given:
        printed = subprocess.run([tool, "--model", model, "ask", "-"], stdin=given,
                                 capture_output=True, text=True, check=True).stdout.splitlines()
    opened = zrshared.Model(model)
    # A build from before the typed answers gives the line from ask itself.
    answer_line = getattr(opened, "ask_text", opened.ask)
    assert [answer_line(s, n, *a) for s, n, a in questions] == printed
    tool_times, module_times = [], []
    for _ in range(runs):
        tool_times.append(time_tool(tool, model, questions_path))
        module_times.append(time_module(zrshared, model, questions))
    print(min(tool_times), min(module_times))


def main():
    if len(sys.argv) >= 2 and sys.argv[1] == "--measure":
        measure(sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5]))
        return
    if len(sys.argv) not in (2, 3):
        sys.exit("usage: bench/python-ask.py BUILD_DIR [BEFORE_BUILD_DIR]")
    builds = [os.path.abspath(b) for b in sys.argv[1:]]
    runs = os.environ.get("ZR_PYASK_RUNS", "10")
    rows = int(os.environ.get("ZR_PYASK_ROWS", "8000"))
    with tempfile.TemporaryDirectory() as folder:
        model, questions = make_inputs(builds[0], folder, rows)
        count = len(parsed_questions(questions))
        print(f"{count} questions about a step of {rows} rows, fastest of {runs} runs each")
        print("| build | ask - | Model.ask | Model.ask over ask - |")
        print("|---|---|---|---|")
        for name, build in zip(["after", "before"] if len(builds) == 2 else ["this"], builds):
            child = subprocess.run([sys.executable, __file__, "--measure", build, model,
                                    questions, runs], capture_output=True, text=True)
            if child.returncode != 0:
                sys.exit(f"{build}: {child.stderr.strip()}")
            tool_time, module_time = map(float, child.stdout.split())
            print(f"| {name} | {tool_time * 1000:.1f} ms | {module_time * 1000:.1f} ms | "
                  f"{module_time / tool_time:.2f}x |")


if __name__ == "__main__":
    main()
