#!/usr/bin/env python3
"""The benchmarks' results (bench/measure.py's JSON) as a table
(results.md) and the rows of the plot (results.tsv): every figure a ratio
against a reference measured by turns with it in the same run, with the
spread of its repetitions, its goal and its verdict.

    report.py PANEL.json FOOTPRINT.json OUT_DIR

A new figure is one more call in figures() below: table.goal(...) for one
with a goal, table.info(...) for one shown without.
"""
import datetime
import json
import os
import sys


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


def ns(run):
    """A plain benchmark's time per iteration in nanoseconds."""
    scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[run.get("time_unit", "ns")]
    return run["real_time"] * scale


class Results:
    def __init__(self, path):
        with open(path) as f:
            data = json.load(f)
        self.context = data["context"]
        self.runs = data["benchmarks"]

    def __call__(self, name):
        """The medians of a benchmark's counters, with its spread and rounds."""
        run = self.runs.get(name)
        if run is None or "error" in run:
            raise SystemExit(f"report: {name}: " + (run["error"] if run else "not measured"))
        return dict(run["median"], spread=run["spread"], rounds=run["rounds"])


class Table:
    def __init__(self):
        self.rows = []  # figure, measured, reference, ratio text, spread text, goal text, verdict, plot row

    @staticmethod
    def spread_text(spread, rounds):
        if spread is None:
            return "one run"
        text = f"{spread:.0%}"
        return text + (f" ({rounds} rounds)" if rounds > 1 else "")

    def goal(self, figure, measured, reference, ratio, goal, at_most, spread=None, rounds=1, fmt="{:.2f}x"):
        met = ratio <= goal if at_most else ratio >= goal
        goal_text = ("at most " if at_most else "at least ") + fmt.format(goal)
        self.rows.append((figure, measured, reference, fmt.format(ratio), self.spread_text(spread, rounds), goal_text,
                          "met" if met else "missed", (ratio, goal, at_most)))

    def info(self, figure, measured, reference, ratio, spread=None, rounds=1, fmt="{:.2f}x"):
        self.rows.append((figure, measured, reference, fmt.format(ratio), self.spread_text(spread, rounds), "—", "—",
                          None))


def by_turns(table, p, name, figure, goal=None, at_most=True, invert=False):
    """A figure from one benchmark that timed its work and reference by turns."""
    r = p(name)
    ratio = 1 / r["ratio"] if invert else r["ratio"]
    measured, reference = time_text(r["measured_ns"]), time_text(r["reference_ns"])
    if invert:
        measured, reference = reference, measured
    if goal is None:
        table.info(figure, measured, reference, ratio, r["spread"], r["rounds"])
    else:
        table.goal(figure, measured, reference, ratio, goal, at_most, r["spread"], r["rounds"])
    return r


def figures(table, p, f):
    # The update.
    by_turns(table, p, "BM_Update/gauges:17", "Update, 17 gauges: the host against the bare routines", 3.0)
    # The link module's cost in the simulator's process.
    by_turns(table, p, "BM_UpdateWithLink", "Update, 17 gauges with the link module against without it")
    # The full frame against a copy of its pixels in cache.
    by_turns(table, p, "BM_FrameVsMemcpy", "Full frame (day) against a memcpy of its pixels in cache", 2.0)
    # Against the Cairo hosts.
    for night, label in ((0, "day"), (1, "night")):
        by_turns(table, p, f"BM_FrameVsBestCairo/night:{night}",
                 f"Full frame, {label}: ours against the best Cairo host (faces kept)", 1.0)
    for night, label in ((0, "day"), (1, "night")):
        by_turns(table, p, f"BM_FrameVsCairo/night:{night}",
                 f"Full frame, {label}: ours against the straightforward Cairo host")
    # The incremental frame.
    inc = p("BM_IncrementalVsFull")
    table.goal(f"Incremental frame of the climb ({inc['repainted'] / 1000:.1f} thousand pixels): "
               "the full frame's time over it", time_text(inc["measured_ns"]), time_text(inc["reference_ns"]),
               1 / inc["ratio"], 10.0, False, inc["spread"], inc["rounds"])
    # Scale: the frame's growth (against one fixed reference, so the
    # machine's drift between the runs cancels) over the pixels' growth;
    # the update's over the bare routines'.
    base = p("BM_FrameScale/gauges:17")
    update_base = p("BM_Update/gauges:17")
    for gauges in (68, 272):
        run = p(f"BM_FrameScale/gauges:{gauges}")
        growth, pixels = run["ratio"] / base["ratio"], run["pixels"] / base["pixels"]
        table.goal(f"{gauges} gauges, full frame: its growth {growth:.1f}x over the pixels' {pixels:.1f}x",
                   time_text(run["measured_ns"]), time_text(base["measured_ns"]) + " at 17", growth / pixels, 1.0,
                   True, max(run["spread"], base["spread"]), max(run["rounds"], base["rounds"]))
        run = p(f"BM_Update/gauges:{gauges}")
        growth = run["measured_ns"] / update_base["measured_ns"]
        bare = run["reference_ns"] / update_base["reference_ns"]
        table.goal(f"{gauges} gauges, update: its growth {growth:.1f}x over the bare routines' {bare:.1f}x",
                   time_text(run["measured_ns"]), time_text(update_base["measured_ns"]) + " at 17", growth / bare, 1.0,
                   True, max(run["spread"], update_base["spread"]), max(run["rounds"], update_base["rounds"]))
    # The copy out of cache, and the needle path.
    by_turns(table, p, "BM_MemcpyOutOfCache", "A memcpy of the frame's bytes out of cache against in cache")
    for path, label in ((2, "SSE2"), (3, "AVX2")):
        if f"BM_TurnedNeedle/path:{path}" in p.runs and "error" not in p.runs[f"BM_TurnedNeedle/path:{path}"]:
            by_turns(table, p, f"BM_TurnedNeedle/path:{path}",
                     f"One turned needle ({label}) against pixman's bilinear composite")
    # Memory.
    resident = f("BM_SteadyResident")
    table.goal("Steady resident memory of the running panel: ours against the best Cairo host's",
               bytes_text(resident["resident_ours"]), bytes_text(resident["resident_cairo-best"]),
               resident["ratio"], 1.0, True)
    table.info("... the straightforward Cairo host's against ours", bytes_text(resident["resident_cairo"]),
               bytes_text(resident["resident_ours"]), resident["resident_cairo"] / resident["resident_ours"])
    long_run = f("BM_LongRun")
    table.goal("Resident memory after 1 h of flight against after 6 min", bytes_text(long_run["rss_after_1h"]),
               bytes_text(long_run["rss_after_6min"]), long_run["ratio"], 1.01, True, fmt="{:.3f}x")
    peak = f("BM_DemoPeakMemory")
    table.info("Peak memory of the demo (gauge-host) against its bitmaps' 8-bit pixels",
               bytes_text(peak["peak_rss_bytes"]), bytes_text(peak["bitmap_pixel_bytes"]), peak["ratio"])
    # Module sizes: the largest overhead, and how many meet the goal.
    modules = {k.split("/")[1]: f(k) for k in f.runs if k.startswith("BM_ModuleSize/")}
    limit = 8192
    worst = max(modules.items(), key=lambda kv: kv[1]["other_bytes"])
    within = sum(1 for v in modules.values() if v["other_bytes"] <= limit)
    table.goal(f"Module size: bytes beside the bitmaps, the largest ({worst[0]}); {within} of {len(modules)} within "
               "8 KiB", bytes_text(worst[1]["other_bytes"]), "8.0 KiB", worst[1]["other_bytes"] / limit, 1.0, True)
    return modules


def main():
    panel_json, footprint_json, out_dir = sys.argv[1:4]
    p, f = Results(panel_json), Results(footprint_json)
    table = Table()
    modules = figures(table, p, f)
    copy = p("BM_MemcpyOutOfCache")
    first, idle = p("BM_FirstFrame"), p("BM_IdleFrame")

    os.makedirs(out_dir, exist_ok=True)
    context = p.context
    load = context.get("load_avg") or []
    today = datetime.date.today().isoformat()
    with open(os.path.join(out_dir, "results.md"), "w") as md:
        md.write(f"Measured {today} on {context.get('num_cpus', os.cpu_count())} cores "
                 f"({context.get('mhz_per_cpu', '?')} MHz)" +
                 (f", load average {load[0]:.1f} at the start" if load else "") +
                 "; one run of scripts/bench.sh. Each time is the median of the repetitions of a benchmark that "
                 "timed the work and its reference by turns; the spread is the repetitions' range over their "
                 "median, a benchmark run again (up to four rounds) while it is 10% or more.\n\n")
        md.write(f"Copy bandwidth: {copy['in_cache_gbps']:.1f} GB/s in cache (the frame's "
                 f"{bytes_text(copy['frame_bytes'])}), {copy['out_of_cache_gbps']:.1f} GB/s out of cache "
                 f"({bytes_text(copy['buffer_bytes'])} buffers, twice the last-level cache).\n\n")
        md.write("| figure | measured | reference | ratio | spread | goal | verdict |\n|---|---|---|---|---|---|---|\n")
        for figure, measured, reference, ratio, spread, goal, verdict, _ in table.rows:
            md.write(f"| {figure} | {measured} | {reference} | {ratio} | {spread} | {goal} | {verdict} |\n")
        md.write(f"\nFirst frame of a renderer (every bitmap made an image, every face drawn at its size): "
                 f"{time_text(ns(first))}; a frame when nothing has moved: {time_text(ns(idle))}.\n\n"
                 "Module sizes (.gau, bytes beside the bitmaps):\n\n"
                 "| module | file | bitmaps | beside them |\n|---|---|---|---|\n")
        for name, v in sorted(modules.items()):
            md.write(f"| {name} | {bytes_text(v['file_bytes'])} | {bytes_text(v['bitmap_bytes'])} | "
                     f"{bytes_text(v['other_bytes'])} |\n")
    with open(os.path.join(out_dir, "results.tsv"), "w") as tsv:
        for figure, _, _, ratio, _, _, _, plot in table.rows:
            if plot is not None:
                value, goal, at_most = plot
                tsv.write(f"{figure}\t{value}\t{goal}\t{'max' if at_most else 'min'}\t{ratio}\n")
    sys.stdout.write(open(os.path.join(out_dir, "results.md")).read())


if __name__ == "__main__":
    main()
