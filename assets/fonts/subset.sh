#!/bin/sh
# Makes the two shipped faces again from the full DejaVu Sans of fonts-dejavu-core, keeping only
# the glyphs the game can show: every character of the scenes, templates and the level generator's
# pictures, every character of the code's own strings (the settings panel, the HUD's numbers, key
# names), printable ASCII, Latin-1 and Latin Extended-A (key names of other keyboard layouts and
# the player's own bindings), and common punctuation. Outlines, metrics and kerning of what is kept
# are unchanged, so kept text renders exactly as with the full faces. Hinting is dropped: the
# rasteriser does not read it. Needs pyftsubset (Debian fonttools); run from anywhere.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
full=${DEJAVU_DIR:-/usr/share/fonts/truetype/dejavu}
text=$(mktemp)
trap 'rm -f "$text"' EXIT

# Every non-ASCII character found in the game's data and sources.
find "$root/assets/scenes" "$root/assets/templates" "$root/assets/settings" "$root/engine" "$root/game" \
  "$root/player" "$root/weapons" "$root/services" "$root/common" "$root/app" "$root/tools/levelgen" \
  -type f \( -name '*.json' -o -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 cat >"$text"

ranges="U+0020-007E,U+00A0-017F,U+2010-2027,U+2030-203A,U+20AC,U+2122,U+2190-2193"
for face in DejaVuSans DejaVuSans-Bold; do
  pyftsubset "$full/$face.ttf" --output-file="$here/$face.ttf" --text-file="$text" --unicodes="$ranges" \
    --layout-features='*' --name-IDs='*' --name-languages='*' --name-legacy --no-hinting \
    --notdef-outline --recalc-bounds=false
  echo "$face.ttf: $(wc -c <"$here/$face.ttf") bytes"
done
