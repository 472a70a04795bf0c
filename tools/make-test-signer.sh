#!/usr/bin/env bash
# Makes a throw-away code-signing authority and a signer it certifies, for builds that are
# given no certificate of the maker's: every build signs, so the signing path is always run.
#   tools/make-test-signer.sh <folder>
# Writes test-ca.pem (the authority to verify against), test-signer.p12 and its password in
# test-signer.password. The keys are new on every call and never leave the build folder.
set -euo pipefail

folder=$1
mkdir -p "$folder"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

quiet() { "$@" 2>>errors || { cat errors >&2; exit 1; }; }
quiet openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 3650 \
  -subj "/CN=Veltrano Test Signing Authority/O=Corvenna (test only)" \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign"
quiet openssl req -newkey rsa:2048 -nodes -keyout signer.key -out signer.csr \
  -subj "/CN=Corvenna (test build)/O=Corvenna (test only)"
printf '%s\n' "basicConstraints=CA:FALSE" "keyUsage=critical,digitalSignature" "extendedKeyUsage=codeSigning" >signer.ext
quiet openssl x509 -req -in signer.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out signer.pem \
  -days 3650 -extfile signer.ext
openssl rand -hex 16 >password
quiet openssl pkcs12 -export -inkey signer.key -in signer.pem -certfile ca.pem -name "Corvenna (test build)" \
  -passout file:password -out signer.p12
cp ca.pem "$folder/test-ca.pem"
cp password "$folder/test-signer.password"
cp signer.p12 "$folder/test-signer.p12"
