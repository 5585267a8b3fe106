#!/bin/sh
# Makes the project's TEST keys for Sealtone marks, once: DSA keys with a 1024-bit p and a 160-bit
# q sharing one set of parameters. These keys are for tests and developer builds only: production
# builds embed their own root key (CMake option TAVORO_SEALTONE_ROOT). Writes into this folder:
#   test_sealtone_root_key.pem       the root; test_sealtone_root.key is its 404-byte public blob,
#                                    the key the player has built in
#   test_sealtone_authority_key.pem  the first certificate's key ("Tavoro TEST Sealtone Authority")
#   test_sealtone_label_key.pem      the second certificate's key, which signs the marks
set -eu
here=$(cd "$(dirname "$0")" && pwd)
cd "$here"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
openssl genpkey -genparam -algorithm DSA -pkeyopt dsa_paramgen_bits:1024 -pkeyopt dsa_paramgen_q_bits:160 \
  -out "$work/params.pem"
for name in root authority label; do
  openssl genpkey -paramfile "$work/params.pem" -out "test_sealtone_${name}_key.pem"
done
openssl pkey -in test_sealtone_root_key.pem -traditional -outform DER -out "$work/root.der"
python3 "$here/sealtone_key_blob.py" "$work/root.der" test_sealtone_root.key
echo "Sealtone test keys written to $here"
