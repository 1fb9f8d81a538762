# SPDX-License-Identifier: Apache-2.0
"""Lints every step of a model and prints a table of what lint found.

    python3 lint_steps.py [MODEL]

Without MODEL the built-in sample model is linted. The status is 1 when any
step has an error, so that a script or a CI job can stop on it.
"""
import sys

import zrshared


def main(argv):
    model = zrshared.Model(argv[1]) if len(argv) > 1 else zrshared.Model.sample()
    print(f"{'step':>6}  {'rows':>5}  {'errors':>6}  {'warnings':>8}  {'notes':>5}  codes")
    any_error = False
    for step in model.steps():
        findings = step.lint()
        counts = {severity: sum(f.severity == severity for f in findings)
                  for severity in ("error", "warning", "note")}
        any_error = any_error or counts["error"] > 0
        codes = ", ".join(sorted({f.code for f in findings}))
        print(f"{step.id:>6}  {step.row_count:>5}  {counts['error']:>6}  "
              f"{counts['warning']:>8}  {counts['note']:>5}  {codes}")
    return 1 if any_error else 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv))
    except zrshared.Error as error:
        print(f"lint_steps: {error}", file=sys.stderr)
        sys.exit(2)
