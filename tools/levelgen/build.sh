#!/bin/sh
# Builds the level generator into /tmp and rewrites the level's files under assets/: the scene
# GamePlay, assets/templates/level, assets/models/level, assets/anims/level and
# assets/sprites/level, the weapon icons in assets/sprites/weapons and the program icon
# assets/icons/nightshore.png; then bakes the level's navigation mesh into assets/nav/GamePlay.nav
# with the game's own code (tools/navbake, built in build/). Same output on every run.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
bin=${TMPDIR:-/tmp}/nightshore-levelgen
g++ -O1 -std=c++20 -Wall -Wextra -isystem /usr/include/stb -o "$bin" "$here"/*.cpp
"$bin" "$root/assets"

build="$root/build"
[ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target navbake >/dev/null
"$build/navbake" "$root/assets" GamePlay "$root/assets/nav/GamePlay.nav"
