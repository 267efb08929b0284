#!/usr/bin/env python3
"""The whole-list screens side by side with their NumPy peer, in one run.

    python3 run.py BENCH_BUILD_DIR [--repeat N] [--cores 2,3,4,5]

Each repetition runs, one after the other on the same cores: the program's
benchmark (bench_wholelist) pinned to one core, the same pinned to four, and
the NumPy peer pinned to one core. Both sides are timed alike: the median of
the same number of repetitions inside one process (the first cold, the rest
warm), then the median over the outer repetitions, printed in one table with
the machine's load. The 1 → 4 core speed-up needs four otherwise idle cores:
under load the same cores give much less. The program's figures are end to end (its price files
read from the page cache); NumPy's are given as computation alone and with
its arrays read from their files. Before timing, the peer's results are
checked stage by stage against the program's (screens.py --check).
"""
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

# (label, benchmark of bench_wholelist, NumPy screen or None)
SCREENS = [
    ("pair eligibility (鞘適確)", "BM_Tekikaku", "tekikaku"),
    ("same-industry pairs (同業種組合)", "BM_KumiawaseSameIndustry", "kumiawase"),
    ("effective stocks (有効銘柄)", "BM_Yukou", "yukou"),
    ("PBR method (ＰＢＲ法)", "BM_Pbr", None),
    ("む ranking, 2,000 pairs", "BM_Ranking", None),
]


def pinned(cores, argv):
    return ["taskset", "-c", ",".join(str(c) for c in cores)] + argv


def bench_ms(build, name, cores, used):
    """The benchmark's median wall time with `used` of the pinned cores working,
    over INNER repetitions in one process (the first one's reads find the
    price files as the store's generation left them)."""
    out = subprocess.run(pinned(cores, [os.path.join(build, "bench_wholelist"),
                                        f"--benchmark_filter=^{name}/cores:{used}/",
                                        f"--benchmark_repetitions={INNER}",
                                        "--benchmark_format=json"]),
                         check=True, capture_output=True, text=True).stdout
    runs = [b for b in json.loads(out)["benchmarks"] if b.get("run_type", "iteration") == "iteration"]
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
    return statistics.median(b["real_time"] * scale[b["time_unit"]] for b in runs)


# Repetitions inside one process, for the program and for NumPy alike: each
# side's figure is the median of the same number of runs, the first of them
# cold, the others warm.
INNER = 3


def numpy_ms(folder, core):
    """NumPy's medians over INNER repetitions in one process, as bench_ms."""
    out = subprocess.run(pinned([core], [sys.executable, os.path.join(HERE, "screens.py"), folder,
                                         "--repeat", str(INNER)]),
                         check=True, capture_output=True, text=True).stdout
    got = {}
    for line in out.splitlines()[1:]:
        screen, compute, e2e, _ = line.split("\t")
        got[screen] = (float(compute), float(e2e))
    return got


def main():
    args = sys.argv[1:]
    if not args:
        raise SystemExit(__doc__)
    build = args[0]
    repeat = int(args[args.index("--repeat") + 1]) if "--repeat" in args else 5
    cores = [int(c) for c in args[args.index("--cores") + 1].split(",")] if "--cores" in args else [0, 1, 2, 3]
    try:
        import numpy  # noqa: F401
    except ImportError:
        print("NumPy is not installed: the peer comparison is skipped.")
        return
    folder = tempfile.mkdtemp(prefix="velmora_peer_")
    try:
        subprocess.run([os.path.join(build, "peers_export"), folder], check=True)
        subprocess.run([sys.executable, os.path.join(HERE, "screens.py"), folder, "--repeat", "1", "--check"],
                       check=True)
        one, four, peer = {}, {}, {}
        for _ in range(repeat):
            for label, name, screen in SCREENS:
                one.setdefault(label, []).append(bench_ms(build, name, cores[:1], 1))
                four.setdefault(label, []).append(bench_ms(build, name, cores[:4], 4))
            for screen, t in numpy_ms(folder, cores[0]).items():
                peer.setdefault(screen, []).append(t)
        with open("/proc/loadavg") as f:
            load = f.read().split()[:3]
        print(f"\n{repeat} interleaved repetitions, medians in ms; cores {cores[:4]}; load average {' '.join(load)}")
        print("| operation | program, 1 core | program, 4 cores | speed-up | NumPy, 1 core (compute / + reading) "
              "| 1 core ÷ NumPy | 4 cores ÷ NumPy |")
        print("|---|---|---|---|---|---|---|")
        for label, _, screen in SCREENS:
            p1, p4 = statistics.median(one[label]), statistics.median(four[label])
            row = f"| {label} | {p1:.0f} | {p4:.0f} | {p1 / p4:.2f}× |"
            if screen:
                comp = statistics.median(t[0] for t in peer[screen])
                e2e = statistics.median(t[1] for t in peer[screen])
                row += f" {comp:.0f} / {e2e:.0f} | {p1 / e2e:.2f} | {p4 / e2e:.2f} |"
            else:
                row += " — | — | — |"
            print(row)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
