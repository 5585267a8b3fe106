#!/usr/bin/env bash
# A track signed under a root that is not the one built in: refused with -7 and signature "bad".
# With KEEP set to a folder, the other root (root.der) and the track (other.qv1) are kept there: a
# build configured with -DTAVORO_ROOT_CERT=<folder>/root.der accepts that track.
# usage: check_other_root.sh TRACKINFO TRACKGEN DATA-FOLDER
set -eu
trackinfo=$1 trackgen=$2 data=$3
keys=$(cd "$(dirname "$0")/../../tools/keys" && pwd)
. "$keys/openssl_ca.sh"
w=$CA_WORK
make_key "$w/root.pem" 2048
self_sign "$w/root.pem" "$w/root.der" "/C=US/O=Other Label/OU=Other Root/CN=Other Root" 200101000000Z 450101000000Z sha1
make_key "$w/ca.pem" 2048
make_csr "$w/ca.pem" "$w/ca.csr" "/C=US/O=Other Label/OU=Tavoro Test CA/CN=Other Intermediate"
openssl x509 -in "$w/root.der" -inform DER -out "$w/root.crt"
sign_cert "$w/ca.csr" "$w/root.crt" "$w/root.pem" "$w/ca.der" 210101000000Z 400101000000Z sha1 v3_ca
make_key "$w/leaf.pem" 1024
make_csr "$w/leaf.pem" "$w/leaf.csr" "/C=US/O=Other Label/CN=Other Signer"
openssl x509 -in "$w/ca.der" -inform DER -out "$w/ca.crt"
sign_cert "$w/leaf.csr" "$w/ca.crt" "$w/ca.pem" "$w/leaf.der" 220101000000Z 390101000000Z sha1 v3_leaf
"$trackgen" --key "$w/leaf.pem" --cert "$w/ca.der" --cert "$w/leaf.der" --song "$data/aac/sine_mono_8000.aac" "$w/other.qv1"
out=$("$trackinfo" "$w/other.qv1")
echo "$out"
echo "$out" | grep -q '"result":-7' && echo "$out" | grep -q '"signature":"bad"'
if [ -n "${KEEP:-}" ]; then cp "$w/root.der" "$w/other.qv1" "$KEEP/"; fi
echo "other root: ok"
