# SPDX-License-Identifier: Apache-2.0
"""A step shows itself in a notebook, and a long call lets other threads run."""
import threading
import time
import xml.dom.minidom

import pytest

import zrshared
from conftest import make_model


def test_a_step_draws_its_chart_as_svg(model):
    svg = model.step(7)._repr_svg_()
    document = xml.dom.minidom.parseString(svg.encode())
    assert document.documentElement.tagName == "svg"
    assert "500" in svg and "600" in svg


def test_a_chart_beyond_the_bounds_of_the_pictures_is_refused(tmp_path):
    rows = "".join(f"Start Parallel {100 + level}\nSeries\nOperation {level + 1}\nSeries\n"
                   for level in range(51))
    model = zrshared.Model(make_model(tmp_path, {1: rows + "Operation 99\n"}))
    with pytest.raises(Exception, match="cannot draw step 1: its chart nests blocks 51 deep; "
                                        "pictures are drawn up to 50 deep"):
        model.step(1).svg()


def test_the_html_holds_the_picture_and_the_lint_summary(model):
    html = model.step(7)._repr_html_()
    assert "<svg" in html
    assert "step 7: 1 error, 0 warnings, 0 notes" in html
    assert "row 19: error: this End Parallel closes no block" in html
    assert "step 8: 0 errors, 0 warnings, 0 notes" in model.step(8)._repr_html_()


def test_other_threads_run_while_the_library_works(tmp_path):
    rows = "".join(f"Start Parallel {90000 + i}\nSeries\nOperation {2 * i + 1}\nSeries\n"
                   f"Operation {2 * i + 2}\nEnd Parallel\n" for i in range(20000))
    model = zrshared.Model(make_model(tmp_path, {1: rows}))
    ticks = []
    done = threading.Event()

    def count():
        while not done.is_set():
            ticks.append(time.monotonic())
            time.sleep(0.001)

    counter = threading.Thread(target=count)
    counter.start()
    try:
        time.sleep(0.01)
        start = time.monotonic()
        findings = model.lint(1)  # one call, without findings to turn into Python values
        end = time.monotonic()
    finally:
        done.set()
        counter.join()
    assert findings == []
    # Holding the interpreter lock, the call would let no tick in.
    assert len([t for t in ticks if start < t < end]) >= 3
