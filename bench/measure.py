#!/usr/bin/env python3
"""Runs a benchmark program until its figures are stable: every benchmark
is repeated, and one whose repetitions spread by SPREAD or more (the
largest less the smallest, over the median) is run again on its own, up
to ROUNDS times in all; the round with the smallest spread is kept and the
spread reported with it. A benchmark's figure is its "ratio" counter (the
work against its reference, timed by turns) or, without one, its time.

    measure.py PROGRAM OUT.json [--repetitions N] [--rounds R] [--spread S] [ARGUMENT ...]

OUT.json: {"context": ..., "benchmarks": {name: {"median": {counter: value},
"repetitions": [...], "spread": s, "rounds": r, "error": message}}}.
"""
import argparse
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile


def figure_of(run):
    return run["ratio"] if "ratio" in run else run["real_time"]


def name_of(run):
    # A benchmark's own minimum time and iteration count are no part of its name here.
    return re.sub(r"/(min_time|iterations):[0-9.]+", "", run["run_name"])


def spread_of(values):
    if len(values) < 2:
        return 0.0
    median = statistics.median(values)
    return (max(values) - min(values)) / median if median else 0.0


def run_program(program, arguments, repetitions, name_filter):
    with tempfile.NamedTemporaryFile(suffix=".json", delete=False) as out:
        path = out.name
    try:
        command = [program, f"--benchmark_repetitions={repetitions}", f"--benchmark_out={path}",
                   "--benchmark_out_format=json", *arguments]
        if name_filter:
            command.append(f"--benchmark_filter={name_filter}")
        done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        sys.stdout.write(done.stdout)
        if done.returncode != 0:
            raise SystemExit(f"measure: {os.path.basename(program)} failed (exit status {done.returncode})")
        with open(path) as f:
            data = json.load(f)
    finally:
        os.unlink(path)
    runs = {}
    for run in data["benchmarks"]:
        if run.get("run_type") == "aggregate":
            continue
        entry = runs.setdefault(name_of(run), {"repetitions": []})
        if run.get("error_occurred"):
            entry["error"] = run.get("error_message", "failed")
            continue
        entry["repetitions"].append(run)
    for entry in runs.values():
        reps = entry["repetitions"]
        entry["spread"] = spread_of([figure_of(r) for r in reps])
        if reps:
            numbers = {k for r in reps for k, v in r.items() if isinstance(v, (int, float)) and not isinstance(v, bool)}
            entry["median"] = {k: statistics.median(r[k] for r in reps if k in r) for k in numbers}
            entry["median"]["time_unit"] = reps[0].get("time_unit", "ns")
    return data["context"], runs


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("out")
    parser.add_argument("--repetitions", type=int, default=5)
    parser.add_argument("--rounds", type=int, default=4)
    parser.add_argument("--spread", type=float, default=0.10)
    args, rest = parser.parse_known_args()
    context, runs = run_program(args.program, rest, args.repetitions, None)
    for entry in runs.values():
        entry["rounds"] = 1
    for name, entry in runs.items():
        while "error" not in entry and entry["spread"] >= args.spread and entry["rounds"] < args.rounds:
            print(f"== measure: {name} spread {entry['spread']:.0%}, again")
            _, again = run_program(args.program, rest, args.repetitions, "^" + re.escape(name) + "(/|$)")
            rounds = entry["rounds"] + 1
            fresh = again.get(name)
            if fresh and "error" not in fresh and fresh["spread"] < entry["spread"]:
                entry = runs[name] = fresh
            entry["rounds"] = rounds
    with open(args.out, "w") as f:
        json.dump({"context": context, "benchmarks": runs}, f, indent=1)


if __name__ == "__main__":
    main()
