#!/usr/bin/env bash
# Fails when a built program imports a DLL outside the KnownDLLs set: such a DLL would be looked
# for first in the program's own folder (the download folder), where a planted copy would run
# with administrator rights.
set -eu
# KnownDLLs: Windows loads these only from its system folder, whatever the search order.
allowed="kernel32.dll user32.dll gdi32.dll advapi32.dll shell32.dll ole32.dll oleaut32.dll
shlwapi.dll msvcrt.dll comdlg32.dll imm32.dll setupapi.dll ws2_32.dll rpcrt4.dll sechost.dll
combase.dll"
objdump=x86_64-w64-mingw32-objdump
status=0
for exe in "$@"; do
    dlls=$("$objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
    # Delay-load entries count too: they are resolved by the same search order.
    echo "$(basename "$exe"): $(echo $dlls)"
    for dll in $dlls; do
        case " $(echo $allowed) " in
            *" $dll "*) ;;
            *) echo "  not a KnownDLL: $dll" >&2; status=1 ;;
        esac
    done
done
exit $status
