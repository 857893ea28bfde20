#!/usr/bin/env bash
# Fails when a shipped program was built without the hardening the build asks for: address
# space randomisation with high-entropy addresses, no execution from data pages, terminal-server
# aware, relocations kept; and the stack protector's check linked into the product
# (mingw-w64's libssp, statically, so it is there only when protected code calls it: the
# session agent, which does nothing, has no function that needs it).
# Fortified calls leave no mark of their own in a stripped program, so the build's compile
# commands are read instead: every source must have been compiled with both options.
#   check_hardening.sh COMPILE_COMMANDS_JSON --product PRODUCT_EXE [HOST_PROGRAM ...]
set -eu
objdump=x86_64-w64-mingw32-objdump
[ $# -ge 3 ] && [ "$2" = --product ] ||
    { echo "usage: $0 COMPILE_COMMANDS_JSON --product PRODUCT_EXE [HOST_PROGRAM ...]" >&2; exit 2; }
commands=$1
product=$3
shift 2
# IMAGE_DLLCHARACTERISTICS_* bits that every program must carry.
flags="HIGH_ENTROPY_VA:0x0020 DYNAMIC_BASE:0x0040 NX_COMPAT:0x0100 TERMINAL_SERVER_AWARE:0x8000"
status=0
for exe in "$@"; do
    name=$(basename "$exe")
    value=$("$objdump" -p "$exe" | sed -n 's/^DllCharacteristics[[:space:]]*\([0-9a-fA-F]*\)$/\1/p')
    if [ -z "$value" ]; then
        echo "$name: no DllCharacteristics in its PE header" >&2
        status=1
        continue
    fi
    missing=""
    for flag in $flags; do
        (( (16#$value & ${flag#*:}) != 0 )) || missing="$missing ${flag%%:*}"
    done
    # A program with relocations stripped cannot be moved, whatever DYNAMIC_BASE says.
    if "$objdump" -h "$exe" | grep -q ' \.reloc '; then :; else missing="$missing .reloc"; fi
    # libssp's check reports a smashed stack with this text; static linking brings it in only
    # when protected code refers to it.
    protector="stack protector linked"
    if ! LC_ALL=C grep -qa 'stack smashing detected' "$exe"; then
        protector="no function needing the stack protector"
        [ "$exe" = "$product" ] && missing="$missing stack-protector"
    fi
    if [ -n "$missing" ]; then
        echo "$name: DllCharacteristics 0x$value, missing:$missing" >&2
        status=1
    else
        echo "$name: DllCharacteristics 0x$value, $protector"
    fi
done
python3 - "$commands" <<'PY' || status=1
import json, sys
entries = json.load(open(sys.argv[1]))
wanted = ("-fstack-protector-strong", "-D_FORTIFY_SOURCE=2")
bare = [e["file"] for e in entries
        if not all(w in e.get("command", " ".join(e.get("arguments", []))) for w in wanted)]
for name in bare:
    print(f"compiled without {' and '.join(wanted)}: {name}", file=sys.stderr)
print(f"{len(entries) - len(bare)} of {len(entries)} sources compiled with {' '.join(wanted)}")
sys.exit(1 if bare or not entries else 0)
PY
exit $status
