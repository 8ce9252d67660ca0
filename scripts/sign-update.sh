#!/usr/bin/env bash
# Signs update archives with the publisher's Ed25519 key (OpenSSL).
#
#   scripts/sign-update.sh keygen KEY.pem
#       makes a new key pair; the private key goes to KEY.pem (readable by
#       its owner only; keep it off the build machines) and the public key
#       is printed as 64 hex digits, the value of CF_UPDATE_PUBLIC_KEY:
#           cmake -S . -B build -DCF_UPDATE_PUBLIC_KEY=<hex>
#   scripts/sign-update.sh pubkey KEY.pem
#       prints the public key of KEY.pem again
#   scripts/sign-update.sh sign KEY.pem ARCHIVE...
#       writes ARCHIVE.sig beside each archive: the 64 raw bytes of the
#       Ed25519 signature over the whole file, to be served at the
#       archive's address + ".sig" (chengfeng-service --update-signature)
set -euo pipefail

usage() {
  sed -n '3,15p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

pubkey_hex() {
  # The DER form of an Ed25519 public key ends with the 32 key bytes.
  openssl pkey -in "$1" -pubout -outform DER | tail -c 32 | od -An -v -tx1 | tr -d ' \n'
  echo
}

[ $# -ge 2 ] || usage
command -v openssl >/dev/null || { echo "sign-update: openssl is needed (apt-get install openssl)" >&2; exit 1; }
cmd=$1 key=$2
shift 2
case "$cmd" in
  keygen)
    [ ! -e "$key" ] || { echo "sign-update: $key exists; not overwritten" >&2; exit 1; }
    (umask 077 && openssl genpkey -algorithm ed25519 -out "$key")
    pubkey_hex "$key"
    ;;
  pubkey)
    pubkey_hex "$key"
    ;;
  sign)
    [ $# -ge 1 ] || usage
    for archive in "$@"; do
      openssl pkeyutl -sign -rawin -inkey "$key" -in "$archive" -out "$archive.sig"
      [ "$(wc -c <"$archive.sig")" -eq 64 ] || { echo "sign-update: $archive.sig is not 64 bytes" >&2; exit 1; }
      echo "$archive.sig"
    done
    ;;
  *) usage ;;
esac
