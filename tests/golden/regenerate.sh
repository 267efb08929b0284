#!/bin/sh
# Writes the expected bytes of the golden test (tests/fixtures/golden/) from
# the code before the parallel reader: commit 404a736, in a detached worktree
# beside this one, with this driver copied in and built in its own build folder.
#   tests/golden/regenerate.sh [old-worktree]
set -e
here=$(cd "$(dirname "$0")/../.." && pwd)
old=${1:-$here/../golden-old}
base=404a736
[ -d "$old" ] || git -C "$here" worktree add --detach "$old" "$base"
[ "$(git -C "$old" rev-parse --short=7 HEAD)" = "$base" ] || { echo "$old is not at $base" >&2; exit 1; }
mkdir -p "$old/tests/golden"
cp "$here"/tests/golden/*.cpp "$here"/tests/golden/*.h "$old/tests/golden/"
cmake -S "$old" -B "$old/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build "$old/build" -j3 --target test_golden
rm -rf "$here/tests/fixtures/golden"
mkdir -p "$here/tests/fixtures/golden"
VELMORA_GOLDEN_WRITE="$here/tests/fixtures/golden" "$old/build/test_golden"
# One difference is kept as the new code has it. Before, the bars of the
# whole-list runs were loaded by the chart's own load, which writes empty
# records where a stock's ring lies past the end of its price file: the weekly,
# monthly and yearly files of the last slot of each code thousand grew by one
# ring of zero bytes during the weekly correlation screen, the monthly-candle
# evaluation and the ten-year method. The bars read were empty records either
# way and every result is the same; the parallel reader only reads, so no
# whole-list run writes a price file now.
find "$here/tests/fixtures/golden" -path '*/files/株[日週月年]_*' -delete
# A second difference is kept as the new code has it: the ratiocator's list of
# the saved current list (recio_day) takes each stock as the master list now
# stands, so its grid shows the results grade an earlier run wrote after the
# list was saved, where the old code showed the saved copy's empty one.
git -C "$here" checkout HEAD -- tests/fixtures/golden/recio_day/grid.txt
