# Shell helpers for the certificate scripts: a throw-away openssl "ca" setup that signs with
# fixed validity dates, so that every certificate the scripts make is reproducible in its
# fields (keys and signatures differ from run to run).
#   make_key FILE BITS
#   make_csr KEY FILE SUBJECT            (subject in openssl's /A=b/C=d form)
#   sign_cert CSR ISSUER_CERT ISSUER_KEY OUT START END DIGEST [EXT_SECTION] [EXT_FILE]
#   self_sign KEY OUT SUBJECT START END DIGEST
# Dates in openssl's UTCTime form YYMMDDHHMMSSZ (or GeneralizedTime YYYYMMDDHHMMSSZ).

CA_WORK=$(mktemp -d)
trap 'rm -rf "$CA_WORK"' EXIT

cat >"$CA_WORK/ca.cnf" <<CNF
[ ca ]
default_ca = test_ca
[ test_ca ]
dir = $CA_WORK
database = $CA_WORK/index.txt
new_certs_dir = $CA_WORK
serial = $CA_WORK/serial
policy = policy_any
unique_subject = no
copy_extensions = none
email_in_dn = yes
string_mask = default
[ policy_any ]
countryName = optional
stateOrProvinceName = optional
localityName = optional
organizationName = optional
organizationalUnitName = optional
commonName = optional
emailAddress = optional
title = optional
streetAddress = optional
postalCode = optional
serialNumber = optional
[ req ]
distinguished_name = req_dn
string_mask = default
prompt = no
[ req_dn ]
CN = unused
[ v3_ca ]
basicConstraints = critical, CA:true
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash
[ v3_leaf ]
basicConstraints = critical, CA:false
keyUsage = digitalSignature, keyEncipherment
CNF
touch "$CA_WORK/index.txt"
echo 1000 >"$CA_WORK/serial"

make_key() { openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:"$2" -out "$1" 2>/dev/null; }

make_csr() {
  openssl req -config "$CA_WORK/ca.cnf" -new -key "$1" -out "$2" -subj "$3" -multivalue-rdn
}

sign_cert() {
  local csr=$1 issuer=$2 issuerKey=$3 out=$4 start=$5 end=$6 digest=$7 section=${8:-} extfile=${9:-}
  local extArgs=()
  [ -n "$section" ] && extArgs+=(-extensions "$section")
  [ -n "$extfile" ] && extArgs+=(-extfile "$extfile")
  : >"$CA_WORK/index.txt"
  openssl ca -config "$CA_WORK/ca.cnf" -batch -notext -preserveDN -in "$csr" -cert "$issuer" \
    -keyfile "$issuerKey" -startdate "$start" -enddate "$end" -md "$digest" "${extArgs[@]}" \
    -out "$CA_WORK/out.pem" 2>/dev/null
  openssl x509 -in "$CA_WORK/out.pem" -outform DER -out "$out"
}

self_sign() {
  local key=$1 out=$2 subject=$3 start=$4 end=$5 digest=$6
  make_csr "$key" "$CA_WORK/self.csr" "$subject"
  : >"$CA_WORK/index.txt"
  openssl ca -config "$CA_WORK/ca.cnf" -batch -notext -preserveDN -selfsign -in "$CA_WORK/self.csr" \
    -keyfile "$key" -startdate "$start" -enddate "$end" -md "$digest" -extensions v3_ca \
    -out "$CA_WORK/out.pem" 2>/dev/null
  openssl x509 -in "$CA_WORK/out.pem" -outform DER -out "$out"
}
