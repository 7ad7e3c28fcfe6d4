#!/bin/sh
# Start-up time of the game: from exec to the end of a one-frame headless run (the first frame is
# drawn, nothing else), the median of N runs in milliseconds.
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
i=0
while [ "$i" -lt "$runs" ]; do
  start=$(date +%s%N)
  SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null "$exe" --headless --frames 1 --scene "$scene" \
    --data-dir "$data" >/dev/null 2>&1
  end=$(date +%s%N)
  times="$times $(( (end - start) / 1000 ))"
  i=$((i + 1))
done
echo "$times" | tr ' ' '\n' | grep . | sort -n | awk -v exe="$exe" -v scene="$scene" \
  '{ t[NR] = $1 } END { printf "%s %s: median %.1f ms (min %.1f, max %.1f, %d runs)\n", exe, scene, t[int((NR + 1) / 2)] / 1000, t[1] / 1000, t[NR] / 1000, NR }'
