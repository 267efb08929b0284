#!/usr/bin/env python3
"""The eight kernels beside their baselines, from one run of bench_kernels.

    taskset -c 6 build-bench/bench_kernels --benchmark_filter='^BM_(Sma|Ema|Macd|Bollinger|Adx|Parabolic|Rsi|Stochastics)(Baseline)?$' \\
        --benchmark_repetitions=7 --benchmark_enable_random_interleaving=true \\
        --benchmark_out=/tmp/kernels.json --benchmark_out_format=json
    python3 bench/kernel-ratios.py /tmp/kernels.json

Prints a Markdown table of each kernel's median CPU time beside its
baseline's, their ratio and the geometric mean of the eight ratios, with the
processor and the load average the JSON recorded (the load at the start of
the run; read /proc/loadavg again at its end and write both beside the
figures).

Where the run has the simple average on each vector path (`BM_SmaPaths`,
the kernels' width limit at 512, 256, 128 and 0 bits), a second table gives
each path beside the baseline of the same run:

    taskset -c 6 build-bench/bench_kernels --benchmark_filter='^BM_Sma(Paths/.*|Baseline)$' \
        --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true \
        --benchmark_out=/tmp/sma.json --benchmark_out_format=json
"""
import json
import math
import statistics
import sys

KERNELS = [
    ("SMA (25)", "BM_Sma", "BM_SmaBaseline"),
    ("EMA (20)", "BM_Ema", "BM_EmaBaseline"),
    ("MACD (12, 26, 9)", "BM_Macd", "BM_MacdBaseline"),
    ("Bollinger bands (20)", "BM_Bollinger", "BM_BollingerBaseline"),
    ("ADX (14)", "BM_Adx", "BM_AdxBaseline"),
    ("Parabolic (0.02, 0.2)", "BM_Parabolic", "BM_ParabolicBaseline"),
    ("RSI (14)", "BM_Rsi", "BM_RsiBaseline"),
    ("Stochastics (13, 3, 3)", "BM_Stochastics", "BM_StochasticsBaseline"),
]


def processor():
    try:
        with open("/proc/cpuinfo", encoding="utf-8") as f:
            for line in f:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return "unknown"


def main(path):
    with open(path, encoding="utf-8") as f:
        run = json.load(f)
    times = {}
    for b in run["benchmarks"]:
        if b.get("run_type") == "aggregate":
            continue
        times.setdefault(b["run_name"], []).append(b["cpu_time"])
    ctx = run.get("context", {})
    print(f"Processor: {processor()}; load average at the start: {ctx.get('load_avg', '?')}")
    print()
    print("| kernel | ms | baseline ms | ratio |")
    print("|---|---|---|---|")
    ratios = []
    for name, ours, ref in KERNELS:
        if ours not in times or ref not in times:
            print(f"| {name} | - | - | - |")
            continue
        a, b = statistics.median(times[ours]), statistics.median(times[ref])
        ratios.append(a / b)
        print(f"| {name} (`{ours}`) | {a:.3g} | {b:.3g} | {a / b:.2f} |")
    if ratios:
        geomean = math.exp(sum(math.log(r) for r in ratios) / len(ratios))
        print(f"| geometric mean of {len(ratios)} | | | {geomean:.2f} |")
    paths = sorted((int(name.rsplit(":", 1)[1]) for name in times if name.startswith("BM_SmaPaths/bits:")),
                   reverse=True)
    if paths and "BM_SmaBaseline" in times:
        base = times["BM_SmaBaseline"]
        print()
        print("| SMA (25) path | ms | baseline ms | ratio | ratio, repetition by repetition |")
        print("|---|---|---|---|---|")
        for bits in paths:
            mine = times[f"BM_SmaPaths/bits:{bits}"]
            a, b = statistics.median(mine), statistics.median(base)
            each = [x / y for x, y in zip(mine, base)]
            label = {512: "AVX-512", 256: "AVX2", 128: "SSE2", 0: "general"}.get(bits, str(bits))
            print(f"| {label} (`/bits:{bits}`) | {a:.3g} | {b:.3g} | {a / b:.2f} | {min(each):.2f}-{max(each):.2f} |")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
