#!/usr/bin/env bash
# tools/release takes only a web origin that can be built into the program as it stands: a
# table of origins through the check it uses, then tools/release itself with bad ones, which
# must stop before building anything and name the option.
#   web_origin_test.sh SOURCE_DIR
set -u
source_dir=$1
. "$source_dir/tools/lib/web_origin.sh"
status=0
expect() {  # expect ok|bad ORIGIN [TEXT]
    local problem
    problem=$(vl_web_origin_problem "$2")
    local got=$?
    if [ "$1" = ok ] && [ $got -ne 0 ]; then
        echo "FAIL $2: refused ($problem)"
        status=1
    elif [ "$1" = bad ] && [ $got -eq 0 ]; then
        echo "FAIL $2: accepted"
        status=1
    elif [ "$1" = bad ] && [ -n "${3:-}" ] && [ "$problem" != "$3" ]; then
        echo "FAIL $2: said '$problem', not '$3'"
        status=1
    else
        echo "ok   $1 $2"
    fi
}
escapes="holds a character that a C++ string would need escaped"
not_host="has a host that is not a DNS name or an IP address"
bad_port="has a port that is not a number from 1 to 65535"
expect ok 'https://velmoranth.example'
expect ok 'https://a-b.c0.example:8443'
expect ok 'https://localhost'
expect ok 'https://127.0.0.1:65535'
expect ok 'https://[::1]:443'
expect ok 'https://[2001:db8::8a2e:370:7334]'
expect ok 'https://[::ffff:192.0.2.1]'
expect bad 'https://a b' "$not_host"
expect bad 'https://a"b' "$escapes"
expect bad 'https://a\b' "$escapes"
expect bad $'https://a\tb' "$escapes"
expect bad 'https://çay.example' "$escapes"
expect bad 'http://velmoranth.example' "does not start with https://"
expect bad 'https://velmoranth.example/' "is not an origin (https://host or https://host:port, nothing after it)"
expect bad 'https://user@velmoranth.example' "is not an origin (https://host or https://host:port, nothing after it)"
expect bad 'https://' "is not an origin (https://host or https://host:port, nothing after it)"
expect bad 'https://a_b.example' "$not_host"
expect bad 'https://-a.example' "$not_host"
expect bad 'https://a-.example' "$not_host"
expect bad 'https://a..example' "$not_host"
expect bad 'https://a.example.' "$not_host"
expect bad "https://$(printf 'a%.0s' {1..64}).example" "$not_host"
expect bad 'https://256.0.0.1' "$not_host"
expect bad 'https://1.2.3' "$not_host"
expect bad 'https://01.2.3.4' "$not_host"
expect bad 'https://[::1' "$not_host"
expect bad 'https://[1::2::3]' "$not_host"
expect bad 'https://[12345::1]' "$not_host"
expect bad 'https://[1:2:3:4:5:6:7:8:9]' "$not_host"
expect bad 'https://a.example:0' "$bad_port"
expect bad 'https://a.example:65536' "$bad_port"
expect bad 'https://a.example:' "$bad_port"
expect bad 'https://a.example:8o' "$bad_port"
expect bad 'https://a.example:1:2' "$bad_port"

# The tool itself: refused before anything is built, naming the option.
work=$(mktemp -d "${TMPDIR:-/tmp}/vl-origin.XXXXXX")
trap 'rm -rf "$work"' EXIT
for origin in 'https://a b' 'https://a"b' 'https://a_b.example'; do
    if "$source_dir/tools/release" "$work/out" --web-origin "$origin" --build-dir "$work/build" \
        >"$work/log" 2>&1; then
        echo "FAIL tools/release accepted --web-origin $origin"
        status=1
    elif ! grep -qF -- "tools/release: --web-origin $origin: " "$work/log" || [ -e "$work/build" ]; then
        echo "FAIL tools/release --web-origin $origin:"
        cat "$work/log"
        status=1
    else
        echo "ok   tools/release refuses --web-origin $origin: $(cat "$work/log")"
    fi
done
exit $status
