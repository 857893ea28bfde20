#!/usr/bin/env bash
# Fails when a built program imports a DLL that could be taken from the program's own folder (the
# download folder), where a planted copy would run with administrator rights.
#   check_imports.sh --product PRODUCT_EXE [HOST_PROGRAM ...]
# The product may import only the DLLs that are always taken from the system folder; everything
# else it loads at run time from there. Static imports are resolved before the program's first
# line, so nothing it does can restrict their search. The host programs run from the protected
# install folder and may import any KnownDLL.
set -eu
product_allowed="kernel32.dll user32.dll gdi32.dll advapi32.dll msvcrt.dll"
known_dlls="kernel32.dll user32.dll gdi32.dll advapi32.dll shell32.dll ole32.dll oleaut32.dll
shlwapi.dll msvcrt.dll comdlg32.dll imm32.dll setupapi.dll ws2_32.dll rpcrt4.dll sechost.dll
combase.dll"
objdump=x86_64-w64-mingw32-objdump
[ "${1:-}" = "--product" ] || { echo "usage: $0 --product PRODUCT_EXE [HOST_PROGRAM ...]" >&2; exit 2; }
shift
status=0
check() {  # check EXE ALLOWED
    local exe=$1 allowed=$2 dlls
    # Delay-load entries count too: they are resolved by the same search order.
    dlls=$("$objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
    echo "$(basename "$exe"): $(echo $dlls)"
    for dll in $dlls; do
        case " $(echo $allowed) " in
            *" $dll "*) ;;
            *) echo "  not allowed for $(basename "$exe"): $dll" >&2; status=1 ;;
        esac
    done
}
check "$1" "$product_allowed"
shift
for exe in "$@"; do check "$exe" "$known_dlls"; done
exit $status
