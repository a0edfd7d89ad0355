#!/usr/bin/env python3
"""Runs the layer check on one tree of this folder and holds it to that
tree's verdict: a tree with a `refused` file must be refused with exactly
the faults listed there, one a line; a tree without one must be accepted,
with nothing written.

Usage: verdict.py CHECK TREE
"""
import pathlib
import subprocess
import sys


def main(check: str, tree: pathlib.Path) -> int:
    listed = tree / "refused"
    wanted = listed.read_text() if listed.exists() else ""
    wanted_status = 1 if wanted else 0
    run = subprocess.run([sys.executable, check, str(tree)], capture_output=True, text=True)
    if run.returncode == wanted_status and run.stderr == wanted and not run.stdout:
        return 0
    print(f"check-layers {tree.name}: status {run.returncode}, wanted {wanted_status}")
    print(f"faults given:\n{run.stdout}{run.stderr}faults wanted:\n{wanted}", end="")
    return 1


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: verdict.py CHECK TREE")
    sys.exit(main(sys.argv[1], pathlib.Path(sys.argv[2])))
