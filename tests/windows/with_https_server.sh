#!/usr/bin/env bash
# Runs the Windows test program under Wine with an HTTPS server of its own on 127.0.0.1: a
# self-signed certificate made now, python's http.server behind it, the origin and the web
# root exported to the tests, the certificate to the curl stand-in. With --product-origin the
# curl stand-in also sends that origin (the product's build setting) to this server, under a
# certificate that names its host. Ends only its own server.
#   with_https_server.sh [--product-origin https://host] vl_windows_tests.exe --gtest_filter='Update*'
# On Windows (Git Bash or MSYS2, where cygpath exists) the program runs directly and the paths
# it is given are Windows paths; elsewhere it runs under Wine. On Windows the system's curl.exe
# cannot be told --connect-to, so --product-origin needs its host mapped to 127.0.0.1 in the
# hosts file there.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
wine_exec="$here/../../tools/lib/wine-exec"
product_host=
product_port=443
if [ "${1:-}" = "--product-origin" ]; then
    authority=${2#https://}
    product_host=${authority%%:*}
    [ "$authority" != "$product_host" ] && product_port=${authority##*:}
    shift 2
fi
exe=$1
shift

work=$(mktemp -d "${TMPDIR:-/tmp}/vl-https.XXXXXX")
server_pid=
cleanup() {
    if [ -n "$server_pid" ]; then
        kill "$server_pid" 2>/dev/null || true
        wait "$server_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

names="IP:127.0.0.1"
[ -n "$product_host" ] && names="$names,DNS:$product_host"
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=127.0.0.1" \
    -addext "subjectAltName=$names" -keyout "$work/key.pem" -out "$work/cert.pem" \
    >/dev/null 2>&1
mkdir "$work/root"
python3 "$here/../support/https_server.py" --root "$work/root" --cert "$work/cert.pem" \
    --key "$work/key.pem" --port-file "$work/port" </dev/null >"$work/server.log" 2>&1 &
server_pid=$!

for _ in $(seq 100); do
    [ -f "$work/port" ] && break
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.1
done
if [ ! -f "$work/port" ]; then
    echo "with_https_server: the HTTPS server did not start" >&2
    cat "$work/server.log" >&2
    exit 1
fi

export VL_TEST_ORIGIN="https://127.0.0.1:$(cat "$work/port")"
if command -v cygpath >/dev/null 2>&1; then
    export VL_TEST_WEB_ROOT="$(cygpath -w "$work/root")"
    export VL_TEST_CA_CERT="$(cygpath -w "$work/cert.pem")"
    # The tests use the system's own curl.exe there, which reads these two itself.
    export CURL_CA_BUNDLE="$VL_TEST_CA_CERT" NO_PROXY=127.0.0.1
    run=
else
    export VL_TEST_WEB_ROOT="Z:$work/root"
    export VL_TEST_CA_CERT="$work/cert.pem"  # read by the real curl, a Linux program
    run=$wine_exec
fi
if [ -n "$product_host" ]; then
    export VL_TEST_CONNECT_TO="$product_host:$product_port:127.0.0.1:$(cat "$work/port")"
fi
set +e
$run "$exe" "$@"
status=$?
set -e
exit "$status"
