#!/usr/bin/env bash
# The demo road's daily read as the user waits for it: the program itself
# (velmora of the build) on a virtual display of 1600x1000 with a window
# manager, in a fresh folder made by velmora_demo, driven by keys as a user
# drives it (start with the first start's question answered yes, F1 to the
# price window, F2 to the read's end line),
# beside bench_readroad's read with no event pump on the offscreen platform
# (BM_DemoRoadRead/0). One fresh process and folder a run, the two
# alternated; medians of N runs each, and the ratios of each pair (program /
# offscreen) with their medians: wall time, and the CPU of all threads.
#   bench/readroad-display.sh [build dir] [runs] [cores]
#
# The end of the read: the read moves each day file out of 株価/ once its
# day is committed, the last one after the read's last commit, its last step
# before the window shows 「株価データは取得・読込済みです。」. The script waits
# until 株価/ holds no day file and then until the program's main thread has
# used no CPU for 0.3 s; the end is the last moment it was seen working
# (sampled every 10 ms from its schedstat), when the end line has been
# painted. Each step (start, F1, F2) is timed the same way, from the launch
# or the key to the program's last work; "files" is the F2 key to the moment
# 株価/ was seen empty (polled every 10 ms). "cpu" is the CPU time of all the
# program's threads over the read (utime + stime, 10 ms ticks, threads that
# ended included); beside it the offscreen read's CPU of all its threads
# (bench counter cpu_all; the price files are flushed on threads of their
# own) and of its main thread (the benchmark's CPU time).
#
# Needs Xvfb, xdotool (to type the keys) and a window manager: the first of
# openbox, icewm, fluxbox, twm that is installed (install-deps.sh
# installs openbox and xdotool).
set -euo pipefail
build=${1:-build-bench}
runs=${2:-5}
cores=${3:-2,3}
bench="$build/bench_readroad"
program="$build/velmora"
demo="$build/velmora_demo"
for f in "$bench" "$program" "$demo"; do
  [ -x "$f" ] || { echo "no $f: build it with make bench" >&2; exit 1; }
done
for c in Xvfb xdotool; do command -v "$c" >/dev/null || { echo "$c is not installed" >&2; exit 1; }; done
program=$(realpath "$program")

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
wm=""
wmpid=""
app=""
folder=""
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null
  [ -n "$wmpid" ] && kill "$wmpid" 2>/dev/null
  kill "$xvfb" 2>/dev/null
  wait 2>/dev/null || true
  [ -n "$folder" ] && rm -rf "$folder"
  return 0
}
trap cleanup EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
for w in openbox icewm fluxbox twm; do
  if command -v "$w" >/dev/null; then wm=$w; DISPLAY=$display "$w" >/dev/null 2>&1 & wmpid=$!; sleep 1; break; fi
done
echo "display $display 1600x1000, window manager: ${wm:-none installed}; cores $cores; load: $(cut -d' ' -f1-3 /proc/loadavg)"

# A window search that waits for its window. xdotool's own wait (--sync)
# ends the script when a window it met goes away before it is looked at (the
# start-up's short-lived windows): this one looks again.
xsearch() {
  local out
  for _ in $(seq 600); do
    out=$(DISPLAY=$display xdotool search "$@" 2>/dev/null) && [ -n "$out" ] && { echo "$out"; return 0; }
    sleep 0.05
  done
  echo "no window: $*" >&2
  return 1
}

# A sleep of 10 ms without starting a process: a read that times out.
exec {tick}<> <(:)
nap() { read -r -t 0.01 -u "$tick" _ || true; }
usec() { local t=${EPOCHREALTIME/./}; echo "${t#0}"; }

# Main-thread run time in ns (schedstat), all threads' ticks (stat).
run_ns() { local a; read -r a _ < "/proc/$app/schedstat"; RUN=$a; }
ticks() {
  local s
  read -r s < "/proc/$app/stat"
  s=${s##*) }
  set -- $s
  TICKS=$((${12} + ${13}))
}

# Waits until the program's main thread has used no CPU for `quiet` µs;
# BUSY = the last moment it was seen working (µs).
wait_idle() {
  local quiet=$1 prev now
  run_ns
  prev=$RUN
  BUSY=${EPOCHREALTIME/./}
  while :; do
    nap
    [ -e "/proc/$app" ] || { echo "the program ended" >&2; exit 1; }
    run_ns
    now=${EPOCHREALTIME/./}
    if [ "$RUN" != "$prev" ]; then
      prev=$RUN
      BUSY=$now
    elif ((now - BUSY >= quiet)); then
      return 0
    fi
  done
}

# bench_readroad's offscreen read: "wall cpu-of-all-threads cpu-of-the-main-thread" (seconds).
offscreen_run() {
  QT_QPA_PLATFORM=offscreen taskset -c "$cores" "$bench" --benchmark_filter='BM_DemoRoadRead/0' \
    --benchmark_format=csv 2>/dev/null | awk -F, '
      /^name,/ { for (i = 1; i <= NF; i++) { f = $i; gsub(/"/, "", f); col[f] = i } }
      /^"BM_DemoRoadRead/ { print $col["real_time"], $col["cpu_all"], $col["cpu_time"] }'
}

# One run of the program: sets RESULT to "start F1 F2-to-the-end-line cpu-of-the-read days
# F2-to-the-files-gone" (seconds; the days are the day files the read takes in).
program_run() {
  folder=$(mktemp -d /tmp/velmora-readroad-XXXXXX)
  "$demo" "$folder" >/dev/null
  local days
  days=$(compgen -G "$folder/株価/Y*.csv" | wc -l)
  local t0 t1 t2 t3 tf c2 c3 win
  t0=${EPOCHREALTIME/./}
  (cd "$folder" && DISPLAY=$display QT_QPA_PLATFORM=xcb exec taskset -c "$cores" "$program" >/dev/null 2>&1) &
  app=$!
  # the first start's question (Return answers its default, yes), then its
  # work and the title window; the time waiting for the key is left out
  xsearch --onlyvisible --pid "$app" >/dev/null
  wait_idle 300000
  local asked=$BUSY answered
  win=$(xsearch --onlyvisible --pid "$app" | head -1)
  answered=${EPOCHREALTIME/./}
  DISPLAY=$display xdotool windowactivate --sync "$win" key Return
  xsearch --onlyvisible --name '^VelmoraVer' >/dev/null
  wait_idle 300000
  t1=$BUSY
  t0=$((t0 + answered - asked))
  win=$(xsearch --onlyvisible --name '^VelmoraVer' | head -1)
  DISPLAY=$display xdotool windowactivate --sync "$win"
  local pressed=${EPOCHREALTIME/./}
  DISPLAY=$display xdotool key F1
  xsearch --onlyvisible --name '^株価取得$' >/dev/null
  wait_idle 300000
  local f1=$((BUSY - pressed))
  win=$(xsearch --onlyvisible --name '^株価取得$' | head -1)
  DISPLAY=$display xdotool windowactivate --sync "$win"
  wait_idle 300000
  ticks
  c2=$TICKS
  t2=${EPOCHREALTIME/./}
  DISPLAY=$display xdotool key F2
  while compgen -G "$folder/株価/Y*.csv" >/dev/null; do
    nap
    [ -e "/proc/$app" ] || { echo "the program ended during the read" >&2; exit 1; }
  done
  tf=${EPOCHREALTIME/./}
  wait_idle 300000
  t3=$BUSY
  ticks
  c3=$TICKS
  kill "$app"
  wait "$app" 2>/dev/null || true
  app=""
  rm -rf "$folder"
  folder=""
  local hz
  hz=$(getconf CLK_TCK)
  RESULT=$(awk -v s=$((t1 - t0)) -v f=$f1 -v r=$((t3 - t2)) -v c=$((c3 - c2)) -v hz="$hz" -v d="$days" \
    -v g=$((tf - t2)) 'BEGIN {printf "%.3f %.3f %.3f %.2f %d %.3f\n", s / 1e6, f / 1e6, r / 1e6, c / hz, d, g / 1e6}')
}

median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (b > 0) printf "%.2f", a / b; else print "nan"}'; }
off=()
offcpu=()
offmain=()
read_=()
files=()
start=()
f1=()
cpu=()
rwall=()
rfiles=()
rcpu=()
rmain=()
for i in $(seq "$runs"); do
  read -r ow oc om <<<"$(offscreen_run)"
  off+=("$ow")
  offcpu+=("$oc")
  offmain+=("$om")
  program_run
  read -r s f r c d g <<<"$RESULT"
  start+=("$s")
  f1+=("$f")
  read_+=("$r")
  files+=("$g")
  cpu+=("$c")
  rwall+=("$(ratio "$r" "$ow")")
  rfiles+=("$(ratio "$g" "$ow")")
  rcpu+=("$(ratio "$c" "$oc")")
  rmain+=("$(ratio "$c" "$om")")
  echo "run $i: offscreen $ow s (cpu $oc s all threads, $om s main); program: start $s s, F1 $f s," \
    "F2 to the end line $r s (files gone $g s; cpu $c s all threads, $d day files);" \
    "ratios wall ${rwall[-1]} (files gone ${rfiles[-1]}), cpu ${rcpu[-1]} (to the main thread ${rmain[-1]});" \
    "load $(cut -d' ' -f1-3 /proc/loadavg)"
done
echo "offscreen read, no pump: median $(median "${off[@]}") s (cpu median $(median "${offcpu[@]}") s all threads, $(median "${offmain[@]}") s main thread)"
echo "program: start median $(median "${start[@]}") s, F1 median $(median "${f1[@]}") s," \
  "F2 to the end line median $(median "${read_[@]}") s (files gone $(median "${files[@]}") s; cpu median $(median "${cpu[@]}") s all threads)"
echo "per-pair ratios, program / offscreen:"
echo "  wall, F2 to the end line: ${rwall[*]}: median $(median "${rwall[@]}")"
echo "  wall, F2 to the files gone: ${rfiles[*]}: median $(median "${rfiles[@]}")"
echo "  cpu, all threads / all threads: ${rcpu[*]}: median $(median "${rcpu[@]}")"
echo "  cpu, all threads / the offscreen main thread: ${rmain[*]}: median $(median "${rmain[@]}")"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
