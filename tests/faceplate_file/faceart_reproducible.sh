#!/usr/bin/env bash
# Draws the face again into a scratch folder and compares every file with the committed art and
# the committed default faceplate: the committed files are exactly what faceart and fptpack make.
# Usage: faceart_reproducible.sh BUILD-BIN-DIR
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export XDG_RUNTIME_DIR="$scratch"
bash "$root/tools/faceart/make_face.sh" "$1" "$scratch"
status=0
for file in "$root"/resources/face/* "$root/resources/faceplates/TavoroMusicPlayer.fpt"; do
  made="$scratch/${file#"$root"/}"
  if ! cmp -s "$file" "$made"; then
    echo "differs from a fresh drawing: ${file#"$root"/}"
    status=1
  fi
done
# Nothing drawn that is not committed.
if [ "$(ls "$scratch/resources/face" | wc -l)" != "$(ls "$root/resources/face" | wc -l)" ]; then
  echo "faceart draws other files than the committed ones"
  status=1
fi
exit $status
