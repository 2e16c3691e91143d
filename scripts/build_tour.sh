#!/usr/bin/env bash
# Builds the playable tour: OUT/game is the game folder, with its bundles and, on the stand-in's
# content server, patch 7, which packs examples/tour/Patch/ over the shipped resources, and the
# remote packages of examples/tour/Extras/.
#   scripts/build_tour.sh OUT [PACK_PROGRAM]
# A pack program of a cross build runs under the emulator that OSTREL_EMULATOR names.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$1
pack=${2:-$root/build/ostrel-pack}
source=$root/examples/tour

pack() { ${OSTREL_EMULATOR:-} "$pack" "$@" >/dev/null; }

rm -rf "$out/game" "$out/next"
mkdir -p "$out/game" "$out/next"
cp -r "$source/game.json" "$source/Launch.scene" "$source/Resources" "$source/StandIn" "$out/game/"
# In bundle mode the capture loads its blur shaders from the game's bundles: pack the runtime's.
mkdir -p "$out/game/Resources/Shader/UI"
cp "$root"/assets/Shader/UI/UI_Blur*.shader "$out/game/Resources/Shader/UI/"
pack build "$out/game/Resources" "$out/game/Packed/StreamingResources"

cp -r "$out/game/Resources" "$out/next/"
cp -r "$source/Patch/." "$out/next/Resources/"
pack build "$out/next/Resources" "$out/next/Bundles"
pack patch "$out/game/Packed/StreamingResources" "$out/next/Bundles" 7 "$out/game/StandIn/cdn"
rm -rf "$out/next"

# The extras are not in the app: the tour fetches them as remote packages, one a postcard.
pack build "$source/Extras" "$out/extras" --bundle Postcards/Dawn.png --bundle Postcards/Noon.png \
  --bundle Postcards/Dusk.png
pack content "$out/extras" "$out/game/StandIn/cdn/remote" --version 1.0.0 --group extras=
rm -rf "$out/extras"
