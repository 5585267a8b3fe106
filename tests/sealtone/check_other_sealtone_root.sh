#!/usr/bin/env bash
# A track whose marks were signed under a Sealtone root that is not the one built in: its marks do
# not verify ("valid" false) while one under the test root does. With KEEP set to a folder, the
# other root's key blob (root.key) and the track (other.qv1) are kept there: a build configured
# with -DTAVORO_SEALTONE_ROOT=<folder>/root.key shows that track's marks as valid.
# usage: check_other_sealtone_root.sh TRACKINFO TRACKGEN DATA-FOLDER
set -eu
trackinfo=$1 trackgen=$2 data=$3
keys=$(cd "$(dirname "$0")/../../tools/keys" && pwd)
w=$(mktemp -d)
trap 'rm -rf "$w"' EXIT
openssl genpkey -genparam -algorithm DSA -pkeyopt dsa_paramgen_bits:1024 -pkeyopt dsa_paramgen_q_bits:160 \
  -out "$w/params.pem" 2>/dev/null
for name in root label; do openssl genpkey -paramfile "$w/params.pem" -out "$w/$name.pem" 2>/dev/null; done
openssl pkey -in "$w/root.pem" -outform DER -out "$w/root.der" 2>/dev/null
python3 "$keys/sealtone_key_blob.py" "$w/root.der" "$w/root.key"
song="--song $data/aac/sine_mono_8000.aac"
"$trackgen" $song --mark-keys "$w/root.pem,$w/label.pem" --mark 'audio=0;text=1=Other' "$w/other.qv1"
"$trackgen" $song --mark 'audio=0;text=1=Ours' "$w/ours.qv1"
other=$("$trackinfo" "$w/other.qv1")
ours=$("$trackinfo" "$w/ours.qv1")
echo "$other"
echo "$other" | grep -q '"has_marks":true,"valid":false'
echo "$ours" | grep -q '"has_marks":true,"valid":true,"audio_validated":true'
if [ -n "${KEEP:-}" ]; then cp "$w/root.key" "$w/other.qv1" "$KEEP/"; fi
echo "other Sealtone root: ok"
