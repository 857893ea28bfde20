#!/usr/bin/env bash
# The road from a commit to a published release, end to end: tools/release makes the next
# version, signed with a throwaway certificate, time-stamped by a server of the test's own and
# embedding host programs from a folder; the signature and the time stamp verify, SHA256SUMS
# checks, and a second, unsigned run from a copy of the sources in another folder gives the same
# bytes. Then this build's manager, the previous version signed with the same certificate,
# updates itself from the release folder as the tool wrote it, served by the HTTPS test server,
# and refuses the same release unsigned, signed by another publisher or signed with another key
# under the release certificate's very names; a next key given to tools/release reaches the
# build, and the signer check takes an installer signed with a listed next key (window tests
# ReleaseUpdate*, ReleaseSigner*).
#   release_test.sh SOURCE_DIR BUILD_DIR WINDOW_TESTS_EXE PRODUCT_ORIGIN STAND_IN_DIR
set -eu -o pipefail
source_dir=$1
build_dir=$2
window_tests=$3
origin=$4
stand_ins=$5
work=$(mktemp -d "${TMPDIR:-/tmp}/vl-release.XXXXXX")
tsa_pid=
cleanup() {
    if [ -n "$tsa_pid" ]; then
        kill "$tsa_pid" 2>/dev/null || true
        wait "$tsa_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

echo "== a throwaway code-signing certificate =="
export VL_RELEASE_TEST_PASSWORD="yalnızca bu deneme için"
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Velmoranth release test" \
    -addext "keyUsage=critical,digitalSignature" -addext "extendedKeyUsage=codeSigning" \
    -keyout "$work/key.pem" -out "$work/cert.pem" >/dev/null 2>&1
openssl pkcs12 -export -inkey "$work/key.pem" -in "$work/cert.pem" -out "$work/signing.p12" \
    -passout env:VL_RELEASE_TEST_PASSWORD

# The key a planned rotation moves to: its certificate keeps the names, its key is new.
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Velmoranth release test" \
    -addext "keyUsage=critical,digitalSignature" -addext "extendedKeyUsage=codeSigning" \
    -keyout "$work/next.key" -out "$work/next.pem" >/dev/null 2>&1
key_digest() { openssl x509 -in "$1" -noout -pubkey | openssl pkey -pubin -outform DER | sha256sum | cut -d' ' -f1; }
next_key=$(key_digest "$work/next.pem")

echo "== a time-stamp server of our own on 127.0.0.1 =="
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Velmoranth test time stamps" \
    -addext "keyUsage=critical,digitalSignature" -addext "extendedKeyUsage=critical,timeStamping" \
    -keyout "$work/tsa.key" -out "$work/tsa.pem" >/dev/null 2>&1
python3 "$(dirname "$0")/timestamp_server.py" --cert "$work/tsa.pem" --key "$work/tsa.key" \
    --folder "$work/tsa" --port-file "$work/tsa.port" </dev/null >"$work/tsa.log" 2>&1 &
tsa_pid=$!
for _ in $(seq 100); do
    [ -f "$work/tsa.port" ] && break
    kill -0 "$tsa_pid" 2>/dev/null || break
    sleep 0.1
done
[ -f "$work/tsa.port" ] || { echo "the time-stamp server did not start" >&2; cat "$work/tsa.log" >&2; exit 1; }
timestamp_url="http://127.0.0.1:$(cat "$work/tsa.port")"

# Host programs of another origin than this build: the stand-ins with a few bytes appended
# (the loader ignores them), so the installed files show which ones the release embedded.
mkdir "$work/hosts"
for name in velmoranth-service velmoranth-session velmoranth-tray; do
    cp "$stand_ins/$name.exe" "$work/hosts/"
    printf '\nfor the release test\n' >>"$work/hosts/$name.exe"
done

current=$(sed -n 's/^VL_VERSION:STRING=//p' "$build_dir/CMakeCache.txt")
next="${current%.*}.$((${current##*.} + 1))"
echo "== tools/release: $next after this build's $current =="
# The time-stamp server is on this machine, never behind a proxy.
no_proxy=127.0.0.1 NO_PROXY=127.0.0.1 \
    "$source_dir/tools/release" "$work/out" --version "$next" --web-origin "$origin" \
    --host-programs "$work/hosts" --pkcs12 "$work/signing.p12" \
    --password-env VL_RELEASE_TEST_PASSWORD --timestamp "$timestamp_url" --next-key "$next_key" \
    --build-dir "$work/build" |
    tee "$work/release.log"

file="Velmoranth-Setup-$next.exe"
status=0
# The TimeDateStamp of a PE file's COFF header, in decimal.
pe_time_stamp() {
    python3 -c 'import struct, sys
data = open(sys.argv[1], "rb").read()
header = struct.unpack_from("<I", data, 0x3C)[0]
assert data[header:header + 4] == b"PE\0\0", "not a PE file"
print(struct.unpack_from("<I", data, header + 8)[0])' "$1"
}
check() {  # check DESCRIPTION COMMAND...
    if "${@:2}" >"$work/check.log" 2>&1; then
        echo "ok   $1"
    else
        echo "FAIL $1:"
        cat "$work/check.log"
        status=1
    fi
}
check "the release folder holds the installer, version.json and SHA256SUMS" \
    test "$(ls "$work/out" | LC_ALL=C sort | tr '\n' ' ')" = "SHA256SUMS $file version.json "
check "the installer's signature and its time stamp verify against their certificates" \
    sh -c "osslsigncode verify -CAfile '$work/cert.pem' -TSA-CAfile '$work/tsa.pem' \
           -in '$work/out/$file' >'$work/verify.log' 2>&1 &&
           grep -q 'Timestamp Server Signature verification: ok' '$work/verify.log' ||
           { cat '$work/verify.log'; exit 1; }"
check "SHA256SUMS holds" sh -c "cd '$work/out' && sha256sum --strict -c SHA256SUMS"
# The line form every checker reads (shasum too, not only GNU sha256sum): 64 lower-case hex
# digits, two spaces, the file name.
check "SHA256SUMS is one line of 64 lower-case hex digits, two spaces and the file name" \
    sh -c "test \"\$(wc -l <'$work/out/SHA256SUMS')\" -eq 1 &&
           grep -Eqx '[0-9a-f]{64}  $file' '$work/out/SHA256SUMS'"
check "shasum reads SHA256SUMS" sh -c "cd '$work/out' && shasum -a 256 -c SHA256SUMS"
check "the signature's digests are SHA-256" \
    sh -c "grep -E '^Message digest algorithm *:' '$work/verify.log' >'$work/digests.log' &&
           test \"\$(wc -l <'$work/digests.log')\" -ge 2 &&
           ! grep -Ev ': SHA256\$' '$work/digests.log'"
# No link time in the header: the linker leaves the stamp 0 with --no-insert-timestamp, and
# writes SOURCE_DATE_EPOCH there without it (so two builds of one commit would still agree).
check "the installer's PE time stamp is 0, not the commit's time" \
    sh -c 'echo "PE time stamp: $1"; test "$1" = 0' stamp "$(pe_time_stamp "$work/out/$file")"
check "the release link keeps --no-insert-timestamp" \
    grep -qF -- "-Wl,--no-insert-timestamp" \
    "$work/build/vl-setup/CMakeFiles/Velmoranth-Setup.dir/link.txt"
check "tools/release said it signed" \
    grep -qF "$file: signed (SHA-256, time-stamped by $timestamp_url)" "$work/release.log"
check "tools/release named the key it signed with" \
    grep -qx "signing key: $(key_digest "$work/cert.pem")" "$work/release.log"
check "the next key reached the release build's settings" \
    grep -qF "next_signing_keys = \"$next_key\";" "$work/build/generated/build_settings.h"

# The same sources in another folder, built by a second run, give the same bytes as the first
# run's build before it was signed.
echo "== tools/release again, from a copy of the sources elsewhere, unsigned =="
mkdir -p "$work/elsewhere/sources"
git -C "$source_dir" ls-files -z --cached --others --exclude-standard |
    tar -C "$source_dir" --null --ignore-failed-read -T - -cf - | tar -xf - -C "$work/elsewhere/sources"
SOURCE_DATE_EPOCH=$(git -C "$source_dir" log -1 --format=%ct) \
    "$work/elsewhere/sources/tools/release" "$work/elsewhere/out" --version "$next" \
    --web-origin "$origin" --host-programs "$work/hosts" --next-key "$next_key" |
    tee "$work/unsigned.log"
check "a second build elsewhere gives the same installer" \
    cmp "$work/build/vl-setup/Velmoranth-Setup.exe" "$work/elsewhere/out/$file"
check "tools/release said it did not sign" \
    grep -q "^$file: unsigned (no certificate given)$" "$work/unsigned.log"
[ "$status" -eq 0 ] || exit 1

# The previous version is this build's installer signed like the release, so its manager takes
# over only installers of the same publisher. The same release unsigned (the second run's) and
# signed by another publisher must be refused.
echo "== this build signed as the previous version, and the release signed by someone else =="
mkdir "$work/previous" "$work/other"
osslsigncode sign -h sha256 -n "Velmoranth Setup" -pkcs12 "$work/signing.p12" \
    -pass "$VL_RELEASE_TEST_PASSWORD" -in "$build_dir/vl-setup/Velmoranth-Setup.exe" \
    -out "$work/previous/Velmoranth-Setup.exe" >/dev/null
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Another publisher" \
    -addext "keyUsage=critical,digitalSignature" -addext "extendedKeyUsage=codeSigning" \
    -keyout "$work/other.key" -out "$work/other.pem" >/dev/null 2>&1
osslsigncode sign -h sha256 -n "Velmoranth Setup" -certs "$work/other.pem" -key "$work/other.key" \
    -in "$work/elsewhere/out/$file" -out "$work/other/$file" >/dev/null
# Another key under the release certificate's very names; and the next key.
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Velmoranth release test" \
    -addext "keyUsage=critical,digitalSignature" -addext "extendedKeyUsage=codeSigning" \
    -keyout "$work/impostor.key" -out "$work/impostor.pem" >/dev/null 2>&1
mkdir "$work/impostor" "$work/next"
osslsigncode sign -h sha256 -n "Velmoranth Setup" -certs "$work/impostor.pem" \
    -key "$work/impostor.key" -in "$work/elsewhere/out/$file" -out "$work/impostor/$file" >/dev/null
osslsigncode sign -h sha256 -n "Velmoranth Setup" -certs "$work/next.pem" -key "$work/next.key" \
    -in "$work/elsewhere/out/$file" -out "$work/next/$file" >/dev/null
names() { openssl x509 -in "$1" -noout -subject -issuer; }
check "the impostor's certificate has the release certificate's subject and issuer" \
    test "$(names "$work/impostor.pem")" = "$(names "$work/cert.pem")"
check "the impostor's installer does not verify against the release certificate" \
    sh -c "osslsigncode verify -CAfile '$work/impostor.pem' -in '$work/impostor/$file' >/dev/null &&
           ! osslsigncode verify -CAfile '$work/cert.pem' -in '$work/impostor/$file' >/dev/null"
check "the other publisher's installer verifies against its own certificate only" \
    sh -c "osslsigncode verify -CAfile '$work/other.pem' -in '$work/other/$file' >/dev/null &&
           ! osslsigncode verify -CAfile '$work/cert.pem' -in '$work/other/$file' >/dev/null"
[ "$status" -eq 0 ] || exit 1

echo "== the previous version's manager updates itself from the release =="
export VL_TEST_RELEASE_DIR="Z:$work/out" VL_TEST_RELEASE_VERSION="$next"
export VL_TEST_HOST_PROGRAMS_DIR="Z:$work/hosts"
export VL_TEST_PREVIOUS_EXE="Z:$work/previous/Velmoranth-Setup.exe"
export VL_TEST_SIGNING_CERT="Z:$work/cert.pem" VL_TEST_OTHER_CERT="Z:$work/other.pem"
export VL_TEST_UNSIGNED_RELEASE="Z:$work/elsewhere/out/$file"
export VL_TEST_OTHER_SIGNED_RELEASE="Z:$work/other/$file"
export VL_TEST_IMPOSTOR_RELEASE="Z:$work/impostor/$file" VL_TEST_IMPOSTOR_CERT="Z:$work/impostor.pem"
export VL_TEST_NEXT_KEY_RELEASE="Z:$work/next/$file" VL_TEST_NEXT_KEY="$next_key"
bash "$source_dir/tests/windows/with_https_server.sh" --product-origin "$origin" \
    "$window_tests" --gtest_filter='ReleaseUpdate*:ReleaseSigner*'
