#!/usr/bin/env bash
# Runs the Windows test program under Wine with an HTTPS server of its own on 127.0.0.1: a
# self-signed certificate made now, python's http.server behind it, the origin and the web
# root exported to the tests, the certificate to the curl stand-in. With --product-origin the
# curl stand-in also sends that origin (the product's build setting) to this server, under a
# certificate that names its host. Ends only its own server.
#   with_https_server.sh [--product-origin https://host] vl_windows_tests.exe --gtest_filter='Update*'
# On Windows (Git Bash or MSYS2, where cygpath exists) the program runs directly and the paths
# it is given are Windows paths; elsewhere it runs under Wine. On Windows the system's curl.exe
# (Schannel) trusts only the system's certificate stores and cannot be told --connect-to: the
# certificate goes into the machine's Root store for the run and out again at the end (this
# needs the elevated prompt run-tests.cmd asks for), and --product-origin needs its host mapped
# to 127.0.0.1 in the hosts file there, with the server on the origin's own port.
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
trusted=  # the certificate's SHA-1 thumbprint while it is in the machine's Root store
on_windows=
command -v cygpath >/dev/null 2>&1 && on_windows=1
cleanup() {
    if [ -n "$server_pid" ]; then
        kill "$server_pid" 2>/dev/null || true
        wait "$server_pid" 2>/dev/null || true
    fi
    if [ -n "$trusted" ] && ! certutil -delstore Root "$trusted" >/dev/null; then
        echo "with_https_server: remove the test certificate by hand: certutil -delstore Root $trusted" >&2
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
if [ -n "$on_windows" ]; then
    thumbprint=$(openssl x509 -in "$work/cert.pem" -noout -fingerprint -sha1 | sed 's/^.*=//; s/://g')
    if ! certutil -addstore Root "$(cygpath -w "$work/cert.pem")" >/dev/null; then
        echo "with_https_server: certutil could not add the test certificate to the Root store (is the prompt elevated?)" >&2
        exit 1
    fi
    trusted=$thumbprint
    echo "with_https_server: test certificate $trusted in the machine's Root store for this run" >&2
fi
# Windows' curl cannot be sent elsewhere: the origin's host comes to 127.0.0.1 through the hosts
# file, so the server takes the origin's own port. Under Wine the stand-in's --connect-to does
# it, and any free port serves.
port_arg=0
[ -n "$on_windows" ] && [ -n "$product_host" ] && port_arg=$product_port
# run-tests.cmd hands over the Python it found (a Windows path); python3 elsewhere.
python=${VL_PYTHON:-python3}
if [ -n "${VL_PYTHON:-}" ] && command -v cygpath >/dev/null 2>&1; then python=$(cygpath -u "$VL_PYTHON"); fi
"$python" "$here/../support/https_server.py" --root "$work/root" --cert "$work/cert.pem" \
    --key "$work/key.pem" --port-file "$work/port" --port "$port_arg" </dev/null >"$work/server.log" 2>&1 &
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
if [ -n "$on_windows" ]; then
    export VL_TEST_WEB_ROOT="$(cygpath -w "$work/root")"
    export VL_TEST_CA_CERT="$(cygpath -w "$work/cert.pem")"
    # No CURL_CA_BUNDLE or NO_PROXY: Schannel ignores the one, and the product hands curl an
    # environment of its own, without either. Windows sends 127.0.0.1 past any proxy itself.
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
