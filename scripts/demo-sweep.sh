#!/bin/sh
# The day sweep: the demo-data tests that look for texts crossed by lines or
# candles or written over other texts, run with the demo folder made at a
# series of moments instead of the tests' one fixed moment. The demo's prices
# and days, and so the charts, differ from day to day: some crossings show
# only on some days. Not part of `make test`; `make sweep` runs it.
#
#   scripts/demo-sweep.sh [build folder]
#
# SWEEP_FROM   first day, YYYYMMDD (default 20261215, the tests' own day)
# SWEEP_DAYS   days covered after it (default 180)
# SWEEP_STEP   days between two moments (default 9, so the moments fall on
#              every day of the week in turn)
# The moments alternate between 10:00 (before the close: the newest bar is
# the day before, the live-quote bar in view) and 16:00 (after it: today's
# bar read). Every moment runs; the failures are listed at the end.
set -u

BUILD=${1:-build}
FROM=${SWEEP_FROM:-20261215}
DAYS=${SWEEP_DAYS:-180}
STEP=${SWEEP_STEP:-9}

# The crossing checks of the fixed-day tests (test name filters per program).
PAIRS_FILTER='DemoChartSweepTest.*:SayaDemoPanelsTest.TheAveragesPeriodIsWrittenInsideThePlotOnEveryPair:SayaDemoPanelsTest.MarginLabelsEndBeforeTheAxisOnEveryPair:SayaDemoPanelsTest.BothLegsPriceScalesKeepOffEachOther'

for n in "$FROM" "$DAYS" "$STEP"; do
  case "$n" in
    '' | *[!0-9]*) echo "SWEEP_FROM, SWEEP_DAYS and SWEEP_STEP are whole numbers" >&2; exit 2 ;;
  esac
done
if [ "$STEP" -eq 0 ]; then
  echo "SWEEP_STEP must be above 0" >&2
  exit 2
fi
if ! date -d "$FROM" +%Y%m%d > /dev/null 2>&1; then
  echo "SWEEP_FROM is not a day: $FROM" >&2
  exit 2
fi
if [ ! -x "$BUILD/test_pairs_ui" ] || [ ! -x "$BUILD/velmora_demo" ]; then
  echo "build test_pairs_ui and velmora_demo in $BUILD first (make sweep does)" >&2
  exit 2
fi

failed=""
k=0
offset=0
while [ "$offset" -le "$DAYS" ]; do
  day=$(date -d "$FROM + $offset days" +%Y%m%d)
  if [ $((k % 2)) -eq 0 ]; then time=1000; else time=1600; fi
  moment="$day$time"
  echo "== $moment ($(date -d "$day" +%a))"
  if ! VELMORA_DEMO_MOMENT="$moment" QT_QPA_PLATFORM=offscreen \
      "$BUILD/test_pairs_ui" --gtest_filter="$PAIRS_FILTER" --gtest_brief=1; then
    failed="$failed $moment"
  fi
  k=$((k + 1))
  offset=$((offset + STEP))
done

if [ -n "$failed" ]; then
  echo "crossings found at:$failed"
  exit 1
fi
echo "no crossing at any of the $k moments"
