#!/usr/bin/env python3
"""The benchmarks' JSON results as a table (results.md) and the rows of the
plot (results.tsv): every figure a ratio against its reference measured in
the same run, with its goal.

    report.py PANEL.json FOOTPRINT.json OUT_DIR
"""
import datetime
import json
import os
import re
import sys


def load(path):
    with open(path) as f:
        data = json.load(f)
    runs = {}
    for b in data["benchmarks"]:
        # A benchmark's own minimum time is no part of its name here.
        b["run_name"] = re.sub(r"/min_time:[0-9.]+", "", b["run_name"])
        if b.get("error_occurred"):
            runs[b["run_name"]] = {"error": b.get("error_message", "failed")}
            continue
        # Repetitions: the median; a single run stands for itself.
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        runs[b["run_name"]] = b
    return data["context"], runs


def ns(run):
    """Time per iteration in nanoseconds."""
    scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[run["time_unit"]]
    return run["real_time"] * scale


def time_text(t_ns):
    if t_ns >= 1e6:
        return f"{t_ns / 1e6:.2f} ms"
    if t_ns >= 1e3:
        return f"{t_ns / 1e3:.1f} µs"
    return f"{t_ns:.0f} ns"


def bytes_text(b):
    if b >= 1 << 20:
        return f"{b / (1 << 20):.1f} MiB"
    if b >= 1 << 10:
        return f"{b / (1 << 10):.1f} KiB"
    return f"{b:.0f} B"


def main():
    panel_json, footprint_json, out_dir = sys.argv[1:4]
    context, runs = load(panel_json)
    _, foot = load(footprint_json)
    rows = []  # figure, measured, reference, ratio text, goal text, met, plot value, plot goal, at most?

    def need(name, source=runs):
        run = source.get(name)
        if run is None or "error" in run:
            raise SystemExit(f"report: {name}: " + (run["error"] if run else "not measured"))
        return run

    def add(figure, measured, reference, ratio, goal, at_most, ratio_fmt="{:.2f}x"):
        met = ratio <= goal if at_most else ratio >= goal
        goal_text = ("at most " if at_most else "at least ") + ratio_fmt.format(goal)
        rows.append((figure, measured, reference, ratio_fmt.format(ratio), goal_text, met, ratio, goal, at_most))

    # 1. Update.
    host, bare = need("BM_Update/gauges:17"), need("BM_UpdateBare/gauges:17")
    add("1. Update, 17 gauges: host against bare routines", time_text(ns(host)), time_text(ns(bare)),
        ns(host) / ns(bare), 3.0, True)
    # 2. Full frame against memcpy.
    full, memcpy = need("BM_FullFrame/night:0"), need("BM_Memcpy/gauges:17")
    add("2. Full frame against memcpy of its pixels", time_text(ns(full)), time_text(ns(memcpy)),
        ns(full) / ns(memcpy), 2.0, True)
    # 3. Against Cairo, by day and by night.
    for night, label in ((0, "day"), (1, "night")):
        ours, cairo = need(f"BM_FullFrame/night:{night}"), need(f"BM_CairoFrame/night:{night}")
        add(f"3. Full frame, {label}: Cairo's time over ours", time_text(ns(ours)), time_text(ns(cairo)),
            ns(cairo) / ns(ours), 1.0, False)
    # 4. Incremental against full.
    inc = need("BM_IncrementalFrame/iterations:2160/manual_time")
    add("4. Incremental frame (climb): full frame's time over it", time_text(ns(inc)), time_text(ns(full)),
        ns(full) / ns(inc), 10.0, False)
    # 5. Scale. A frame's growth against that of a memcpy of as many
    # pixels (both leave the caches alike as the panel grows); the update's
    # against the gauges' own routines called bare, whose growth the host
    # cannot change (the compass asks the loader for its sound library on
    # every update, a walk of every loaded library).
    base_frame, base_update = need("BM_FullFrameScale/gauges:17"), need("BM_Update/gauges:17")
    for gauges in (68, 272):
        run = need(f"BM_FullFrameScale/gauges:{gauges}")
        growth = ns(run) / ns(base_frame)
        pixels = run["pixels"] / base_frame["pixels"]
        copy_growth = ns(need(f"BM_Memcpy/gauges:{gauges}")) / ns(need("BM_Memcpy/gauges:17"))
        add(f"5. {gauges} gauges, full frame: growth {growth:.1f}x over a memcpy's {copy_growth:.1f}x "
            f"(pixels {pixels:.1f}x)", time_text(ns(run)), time_text(ns(base_frame)) + " at 17",
            growth / copy_growth, 1.0, True)
        run = need(f"BM_Update/gauges:{gauges}")
        growth = ns(run) / ns(base_update)
        bare_growth = ns(need(f"BM_UpdateBare/gauges:{gauges}")) / ns(need("BM_UpdateBare/gauges:17"))
        add(f"5. {gauges} gauges, update: growth {growth:.1f}x over the bare routines' {bare_growth:.1f}x "
            f"(pixels {pixels:.1f}x)", time_text(ns(run)), time_text(ns(base_update)) + " at 17",
            growth / bare_growth, 1.0, True)
    # 6. Memory.
    peak = need("BM_DemoPeakMemory/iterations:1", foot)
    add("6. Peak memory of the demo against bitmap pixel bytes", bytes_text(peak["peak_rss_bytes"]),
        bytes_text(peak["bitmap_pixel_bytes"]), peak["ratio"], 3.0, True)
    long_run = need("BM_LongRun/iterations:1", foot)
    add("6. Resident memory after 1 h of flight against after 6 min", bytes_text(long_run["rss_after_1h"]),
        bytes_text(long_run["rss_after_6min"]), long_run["ratio"], 1.01, True, "{:.3f}x")
    # 7. Module size: the largest overhead, and how many meet the goal.
    modules = {k.split("/")[1]: v for k, v in foot.items() if k.startswith("BM_ModuleSize/")}
    limit = 8192
    worst = max(modules.items(), key=lambda kv: kv[1]["other_bytes"])
    within = sum(1 for v in modules.values() if v["other_bytes"] <= limit)
    rows.append((f"7. Module size: bytes beside the bitmaps, largest ({worst[0]}); {within} of {len(modules)} within 8 KiB",
                 bytes_text(worst[1]["other_bytes"]), "8.0 KiB", f"{worst[1]['other_bytes'] / limit:.2f}x",
                 "at most 1.00x", worst[1]["other_bytes"] <= limit, worst[1]["other_bytes"] / limit, 1.0, True))
    first = need("BM_FirstFrame")

    os.makedirs(out_dir, exist_ok=True)
    cores = context.get("num_cpus", os.cpu_count())
    repetitions = max(int(r.get("repetitions", 1) or 1) for r in runs.values() if "error" not in r)
    today = datetime.date.today().isoformat()
    with open(os.path.join(out_dir, "results.md"), "w") as md:
        md.write(f"Measured {today} on {cores} cores ({context.get('mhz_per_cpu', '?')} MHz), "
                 f"one run of scripts/bench.sh; times are medians of {repetitions} repetitions (the memory and size figures: one run).\n\n")
        md.write("| figure | measured | reference | ratio | goal | met |\n|---|---|---|---|---|---|\n")
        for figure, measured, reference, ratio, goal, met, *_ in rows:
            md.write(f"| {figure} | {measured} | {reference} | {ratio} | {goal} | {'yes' if met else 'no'} |\n")
        md.write(f"\nFirst frame of a renderer (every bitmap made an image, every face drawn at its size): "
                 f"{time_text(ns(first))}.\n\nModule sizes (.gau, bytes beside the bitmaps):\n\n"
                 "| module | file | bitmaps | beside them |\n|---|---|---|---|\n")
        for name, v in sorted(modules.items()):
            md.write(f"| {name} | {bytes_text(v['file_bytes'])} | {bytes_text(v['bitmap_bytes'])} | "
                     f"{bytes_text(v['other_bytes'])} |\n")
    with open(os.path.join(out_dir, "results.tsv"), "w") as tsv:
        for figure, measured, reference, ratio, goal, met, value, goal_value, at_most in rows:
            tsv.write(f"{figure}\t{value}\t{goal_value}\t{'max' if at_most else 'min'}\t{ratio}\n")
    sys.stdout.write(open(os.path.join(out_dir, "results.md")).read())


if __name__ == "__main__":
    main()
