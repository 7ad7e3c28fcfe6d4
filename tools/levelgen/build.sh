#!/bin/sh
# Builds the level generator into /tmp and rewrites the level's files under assets/: the scene
# GamePlay, assets/templates/level, assets/models/level, assets/anims/level and
# assets/sprites/level, and the weapon icons in assets/sprites/weapons. Same output on every run.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
bin=${TMPDIR:-/tmp}/nightshore-levelgen
g++ -O1 -std=c++20 -Wall -Wextra -isystem /usr/include/stb -o "$bin" "$here"/*.cpp
"$bin" "$root/assets"
