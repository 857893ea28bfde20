#!/usr/bin/env bash
# tools/release signs only with a time stamp unless told --no-timestamp, and then says what that
# costs; it takes next keys only as key digests. Each refusal comes before anything is built.
#   signing_options_test.sh SOURCE_DIR
set -u
source_dir=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/vl-signing.XXXXXX")
trap 'rm -rf "$work"' EXIT
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Velmoranth options test" \
    -keyout "$work/key.pem" -out "$work/cert.pem" >/dev/null 2>&1
status=0
refuses() {  # refuses TEXT OPTION...
    if "$source_dir/tools/release" "$work/out" --build-dir "$work/build" "${@:2}" >"$work/log" 2>&1; then
        echo "FAIL tools/release ${*:2}: accepted"
        status=1
    elif ! grep -qF -- "tools/release: $1" "$work/log" || [ -e "$work/build" ]; then
        echo "FAIL tools/release ${*:2}:"
        cat "$work/log"
        status=1
    else
        echo "ok   tools/release ${*:2}: $(cat "$work/log")"
    fi
}
signing=(--cert "$work/cert.pem" --key "$work/key.pem")
refuses "signing needs --timestamp URL (a time-stamp server); --no-timestamp signs without one, and then the signature dies with the certificate: installed copies stop updating on the day it expires" \
    "${signing[@]}"
refuses "give one of --timestamp and --no-timestamp" \
    "${signing[@]}" --timestamp http://127.0.0.1:9 --no-timestamp
refuses "--no-timestamp needs --pkcs12 or --cert and --key" --no-timestamp
refuses "--next-key ABC: not a key digest (64 lower-case hex digits)" \
    "${signing[@]}" --no-timestamp --next-key ABC
refuses "--next-key $(printf 'A%.0s' {1..64}): not a key digest (64 lower-case hex digits)" \
    --next-key "$(printf 'A%.0s' {1..64})"
exit $status
