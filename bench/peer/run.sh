#!/bin/sh
# Runs the peer workload in our engine (BM_PeerWorkload) and in a general-purpose engine's
# headless server build (the project beside this script), in turns on one core, and prints the
# medians side by side with the ratio of seconds of play per second.
#
#   bench/peer/run.sh                 3 rounds on core 5, our build in build/
#   ROUNDS=5 CORE=3 BUILD=build-x bench/peer/run.sh
#
# The other engine is optional (Debian's godot3-server, not installed by scripts/setup): without
# it the script says so and exits 0. Both runs play the same scene: our benchmark writes it as
# JSON (NS_PEER_SCENE) and the project builds it from that file.
set -eu
cd "$(dirname "$0")/../.."

ROUNDS="${ROUNDS:-3}"
CORE="${CORE:-5}"
BUILD="${BUILD:-build}"
PEER="${PEER:-godot3-server}"

if ! command -v "$PEER" >/dev/null 2>&1; then
  echo "bench/peer/run.sh: skipped: $PEER is not installed (apt-get install godot3-server to compare)"
  exit 0
fi
if [ ! -x "$BUILD/nsbench" ]; then
  echo "bench/peer/run.sh: $BUILD/nsbench is missing: build it first (scripts/test --targets nsbench)" >&2
  exit 1
fi
command -v python3 >/dev/null 2>&1 || { echo "bench/peer/run.sh: needs python3 to read the results" >&2; exit 1; }

TMP="$(mktemp -d)"
trap 'rm -rf "$TMP"' EXIT INT TERM
# The same work as the peer's: a whole path search every frame.
FILTER='^BM_PeerWorkload/full_search:1/'

NS_PEER_SCENE="$TMP/scene.json" "$BUILD/nsbench" --benchmark_filter="$FILTER" >/dev/null 2>&1
[ -s "$TMP/scene.json" ] || { echo "bench/peer/run.sh: the benchmark wrote no scene" >&2; exit 1; }
echo "peer engine: $("$PEER" --version 2>/dev/null | head -n 1); core $CORE; $ROUNDS rounds in turns"

ours() {
  taskset -c "$CORE" "$BUILD/nsbench" --benchmark_filter="$FILTER" --benchmark_format=json \
    >"$TMP/ours-$1.json" 2>/dev/null
}
peer() {
  # --fixed-fps: every frame advances 1/60 s and the loop never waits for the clock.
  NS_PEER_SCENE="$TMP/scene.json" taskset -c "$CORE" timeout 900 "$PEER" --path bench/peer --fixed-fps 60 \
    >"$TMP/peer-$1.txt" 2>&1 || true
  grep -q '^peer_result trigger_enters' "$TMP/peer-$1.txt" || {
    echo "bench/peer/run.sh: the peer run $1 gave no results:" >&2
    grep -v 'locale\|translation.cpp' "$TMP/peer-$1.txt" | tail -n 20 >&2
    exit 1
  }
}

r=1
while [ "$r" -le "$ROUNDS" ]; do
  if [ $((r % 2)) -eq 1 ]; then ours "$r"; peer "$r"; else peer "$r"; ours "$r"; fi
  r=$((r + 1))
done

python3 - "$TMP" "$ROUNDS" "$TMP/scene.json" <<'EOF'
import json, re, statistics, sys

tmp, rounds, scene = sys.argv[1], int(sys.argv[2]), json.load(open(sys.argv[3]))
keys = ["path_len", "paths", "body_y_mean", "body_y_spread", "trigger_enters", "ray_hits", "sphere_found"]
ours, peer = [], []
for r in range(1, rounds + 1):
    b = json.load(open(f"{tmp}/ours-{r}.json"))["benchmarks"][0]
    ours.append({k: float(b[k]) for k in keys + ["play_s_per_s"]})
    p = {}
    for line in open(f"{tmp}/peer-{r}.txt"):
        if line.startswith("peer_result"):
            for k, v in re.findall(r"(\w+)=([-\d.]+)", line):
                p[k] = float(v)
    peer.append(p)

frames = scene["seconds"] * scene["hz"]
for r, p in enumerate(peer, 1):
    # One physics step a frame, every frame, for the whole play time: no idle or doubled frames.
    ok = (p["physics_frames"] == frames and abs(p["idle_frames"] - frames) <= 1
          and abs(p["play_time_s"] - scene["seconds"]) < 1e-3 and p["physics_hz"] == scene["hz"])
    print(f"peer round {r}: {int(p['physics_frames'])} physics frames, {int(p['idle_frames'])} idle frames, "
          f"{p['play_time_s']:.3f} s of play at {int(p['physics_hz'])} Hz" + ("" if ok else "  <- NOT the fixed step"))

med = lambda rows, k: statistics.median(row[k] for row in rows)
print(f"{'':16}{'ours':>14}{'peer':>14}   per round (ours / peer)")
for k in ["play_s_per_s"] + keys:
    rounds_txt = "  ".join(f"{o[k]:.6g}/{p[k]:.6g}" for o, p in zip(ours, peer))
    print(f"{k:16}{med(ours, k):>14.6g}{med(peer, k):>14.6g}   {rounds_txt}")
print("one path query from the agent's start (ours on its tiled mesh, peer on the same bake in one tile):")
for line in open(f"{tmp}/peer-1.txt"):
    if line.startswith("peer_path"):
        print("  " + line.split(" ", 1)[1].strip())
print(f"ratio (ours / peer, medians of play_s_per_s): {med(ours, 'play_s_per_s') / med(peer, 'play_s_per_s'):.2f}")
print(f"peer with its set-up counted: {med(peer, 'play_s_per_s_with_setup'):.6g} s of play a second")
EOF
