#!/bin/sh
# Builds the sound generator into /tmp and regenerates every file under
# assets/sounds/, then prints the check table. Same output on every run.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
bin=${TMPDIR:-/tmp}/nightshore-soundgen
g++ -O2 -std=c++20 -Wall -Wextra -pthread -o "$bin" "$here"/*.cpp $(pkg-config --cflags --libs vorbisenc vorbisfile vorbis ogg)
"$bin" "$root/assets/sounds" "$@"
