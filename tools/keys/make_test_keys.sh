#!/bin/sh
# Makes the project's TEST root, intermediate and signing keys and certificates, once. These keys
# are for tests and developer builds only: production builds embed their own root certificate
# (CMake option TAVORO_ROOT_CERT). Run from anywhere; writes into this folder:
#   test_root_key.pem      test_root_cert.der      root, valid 2020-01-01 to 2045-01-01
#   test_ca_key.pem        test_ca_cert.der        intermediate, OU "Tavoro Test CA"
#   test_signing_key.pem   test_signing_cert.der   track signer, issued by the intermediate
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/openssl_ca.sh"
cd "$here"

make_key test_root_key.pem 2048
self_sign test_root_key.pem test_root_cert.der \
  "/C=US/O=Tavoro Player/OU=Tavoro Root Authority/CN=Tavoro TEST Root" 200101000000Z 450101000000Z sha1

make_key test_ca_key.pem 2048
make_csr test_ca_key.pem "$CA_WORK/ca.csr" "/C=US/O=Tavoro Player/OU=Tavoro Test CA/CN=Tavoro TEST Intermediate"
openssl x509 -in test_root_cert.der -inform DER -out "$CA_WORK/root.pem"
sign_cert "$CA_WORK/ca.csr" "$CA_WORK/root.pem" test_root_key.pem test_ca_cert.der \
  210101000000Z 400101000000Z sha1 v3_ca

make_key test_signing_key.pem 1024
make_csr test_signing_key.pem "$CA_WORK/leaf.csr" "/C=US/O=Tavoro Player/CN=Tavoro TEST Track Signer"
openssl x509 -in test_ca_cert.der -inform DER -out "$CA_WORK/ca.pem"
sign_cert "$CA_WORK/leaf.csr" "$CA_WORK/ca.pem" test_ca_key.pem test_signing_cert.der \
  220101000000Z 390101000000Z sha1 v3_leaf
echo "test keys written to $here"
