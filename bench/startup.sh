#!/bin/sh
# Start-up time of the game, the median of N one-frame headless runs, in milliseconds:
# - exec to exit: measured from outside, from before the exec to the end of the process (the
#   teardown after the frame included);
# - to the first frame: the game's own report (NS_STARTUP_REPORT=1), from the process's start as
#   the kernel counts it to the end of the first frame (engine/platform/startclock.h).
#   bench/startup.sh EXECUTABLE [RUNS] [SCENE]
# Run it for the installed program (cmake --install build --prefix DIR; DIR/bin/nightshore) and
# for the build's, in turns, on a quiet machine.
set -eu
exe=$1
runs=${2:-21}
scene=${3:-Splash}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
times=""
frames=""
i=0
median() { # label, then the figures in microseconds
  label=$1
  shift
  echo "$@" | tr ' ' '\n' | grep . | sort -n | awk -v what="$exe $scene $label" \
    '{ t[NR] = $1 } END { printf "%s: median %.1f ms (min %.1f, max %.1f, %d runs)\n", what, t[int((NR + 1) / 2)] / 1000, t[1] / 1000, t[NR] / 1000, NR }'
}
while [ "$i" -lt "$runs" ]; do
  start=$(date +%s%N)
  SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null NS_STARTUP_REPORT=1 "$exe" --headless --frames 1 \
    --scene "$scene" --data-dir "$data" >/dev/null 2>"$data/err" || true
  end=$(date +%s%N)
  times="$times $(( (end - start) / 1000 ))"
  frame=$(sed -n 's/^start-up: first frame at \([0-9.]*\) ms.*/\1/p' "$data/err")
  [ -n "$frame" ] && frames="$frames $(echo "$frame" | awk '{ printf "%d", $1 * 1000 }')"
  i=$((i + 1))
done
median "exec to exit" $times
if [ -n "$frames" ]; then median "to the first frame" $frames; else echo "$exe: no start-up report"; fi
