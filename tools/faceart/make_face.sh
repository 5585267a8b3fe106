#!/usr/bin/env bash
# Redraws the player's own face into resources/face and packs the same pictures with the layout
# resources/faceplates/TavoroMusicPlayer.txt into resources/faceplates/TavoroMusicPlayer.fpt.
# Usage: tools/faceart/make_face.sh [BUILD-BIN-DIR] [OUT-ROOT]
# OUT-ROOT (default: the checkout) receives resources/face and resources/faceplates; the tests
# draw into a temporary root and compare with the committed files.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
bin="${1:-$root/build/release/bin}"
out="${2:-$root}"
gifs="$(mktemp -d)"
trap 'rm -rf "$gifs"' EXIT

mkdir -p "$out/resources/face" "$out/resources/faceplates"
"$bin/faceart" "$out/resources/face" "$gifs" >/dev/null
images=()
for gif in "$gifs"/*.gif; do
  id="$(basename "$gif" .gif)"
  images+=("$id=$gif")
done
# Images in ascending id order, so the file's table never depends on the shell's sorting.
mapfile -t images < <(printf '%s\n' "${images[@]}" | sort -t= -k1,1n)
"$bin/fptpack" -o "$out/resources/faceplates/TavoroMusicPlayer.fpt" "$root/resources/faceplates/TavoroMusicPlayer.txt" "${images[@]}"
