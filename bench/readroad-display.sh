#!/usr/bin/env bash
# The demo road's daily read as the user waits for it: bench_readroad's read
# through the program's windows and event pump (arg 1) on a virtual display
# of 1600x1000 with a window manager, beside its read without a pump on the
# offscreen platform (arg 0). Wall times, the median of N runs each (one
# process a run, alternated), and their ratio.
#   bench/readroad-display.sh [build dir] [runs] [cores]
# A window manager is taken from the first of openbox, icewm, fluxbox, twm
# that is installed; without one the display has none (the script says so).
set -euo pipefail
build=${1:-build-bench}
runs=${2:-5}
cores=${3:-2,3}
bench="$build/bench_readroad"
[ -x "$bench" ] || { echo "no $bench: build it with make bench" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "Xvfb is not installed" >&2; exit 1; }

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
wm=""
wmpid=""
cleanup() { [ -n "$wmpid" ] && kill "$wmpid" 2>/dev/null; kill "$xvfb" 2>/dev/null; wait 2>/dev/null || true; }
trap cleanup EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
for w in openbox icewm fluxbox twm; do
  if command -v "$w" >/dev/null; then wm=$w; DISPLAY=$display "$w" >/dev/null 2>&1 & wmpid=$!; sleep 1; break; fi
done
echo "display $display 1600x1000, window manager: ${wm:-none installed}; cores $cores; load: $(cut -d' ' -f1-3 /proc/loadavg)"

# the wall seconds of one run of one variant
wall() {
  local variant=$1
  shift
  "$@" taskset -c "$cores" "$bench" --benchmark_filter="BM_DemoRoadRead/$variant" --benchmark_format=csv 2>/dev/null |
    awk -F, '/^"BM_DemoRoadRead/ {print $3}'
}
offscreen=()
display_=()
for i in $(seq "$runs"); do
  offscreen+=("$(wall 0 env QT_QPA_PLATFORM=offscreen)")
  display_+=("$(wall 1 env DISPLAY="$display" QT_QPA_PLATFORM=xcb)")
done
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }
mo=$(median "${offscreen[@]}")
md=$(median "${display_[@]}")
echo "offscreen, no pump (arg 0): ${offscreen[*]} s; median $mo s"
echo "display, the program's pump and windows (arg 1): ${display_[*]} s; median $md s"
awk -v d="$md" -v o="$mo" 'BEGIN {printf "ratio %.2f\n", d / o}'
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
