#!/usr/bin/env bash
# Configures the Windows build with VL_HOST_PROGRAMS_DIR pointing at folders that are wrong in
# one way each: the configuration must fail and name the file. A folder of good programs
# configures, and the resource script then embeds that folder's files.
#   host_programs_test.sh SOURCE_DIR STAND_IN_DIR PLANTED_DLL
set -u
source_dir=$1
stand_ins=$2
planted_dll=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/vl-host-programs.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0

# A folder with copies of the stand-ins, one of which the case then spoils.
good_folder() {
    mkdir -p "$1"
    cp "$stand_ins"/velmoranth-service.exe "$stand_ins"/velmoranth-session.exe \
        "$stand_ins"/velmoranth-tray.exe "$1"/
}
configure() {  # configure FOLDER LOG
    (cd "$source_dir" && cmake --preset windows -B "$work/build-$(basename "$1")" \
        -DVL_HOST_PROGRAMS_DIR="$1") >"$2" 2>&1
}
# expect_failure NAME SPOIL_COMMAND... : the spoilt folder must fail with the expected text.
expect_failure() {
    local name=$1 expected=$2
    shift 2
    local folder="$work/$name"
    good_folder "$folder"
    if ! (cd "$folder" && "$@"); then
        echo "FAIL $name: the case could not be prepared"
        failures=$((failures + 1))
    elif configure "$folder" "$work/$name.log"; then
        echo "FAIL $name: the configuration succeeded"
        failures=$((failures + 1))
    elif ! tr -s ' \n' ' ' <"$work/$name.log" | grep -qF "$expected"; then
        echo "FAIL $name: the error does not say \"$expected\":"
        cat "$work/$name.log"
        failures=$((failures + 1))
    else
        echo "ok   $name"
    fi
}
set_machine() {  # set_machine FILE: marks the PE header as 32-bit x86 (0x014c)
    local pe
    pe=$(od -An -tu4 -j60 -N4 "$1" | tr -d ' ')
    printf '\x4c\x01' | dd of="$1" bs=1 seek=$((pe + 4)) conv=notrunc status=none
}

expect_failure missing "VL_HOST_PROGRAMS_DIR: $work/missing/velmoranth-tray.exe is missing" \
    rm velmoranth-tray.exe
expect_failure text "$work/text/velmoranth-service.exe is not a 64-bit Windows executable (has no MZ header)" \
    sh -c 'echo "not a program" >velmoranth-service.exe'
expect_failure cut "$work/cut/velmoranth-service.exe is not a 64-bit Windows executable (has no PE signature)" \
    sh -c 'head -c 64 velmoranth-tray.exe >velmoranth-service.exe'
expect_failure x86 "$work/x86/velmoranth-session.exe is not a 64-bit Windows executable (is not built for x86-64)" \
    set_machine velmoranth-session.exe
expect_failure dll "$work/dll/velmoranth-tray.exe is not a 64-bit Windows executable (a DLL or another image that is not a program)" \
    cp "$planted_dll" velmoranth-tray.exe

good="$work/good"
good_folder "$good"
if ! configure "$good" "$work/good.log"; then
    echo "FAIL good: a folder of 64-bit programs is refused:"
    cat "$work/good.log"
    failures=$((failures + 1))
elif ! grep -qF "RCDATA \"$good/velmoranth-service.exe\"" \
        "$work/build-good/vl-setup/resources/resource.rc"; then
    echo "FAIL good: the resource script does not embed the folder's programs"
    grep RCDATA "$work/build-good/vl-setup/resources/resource.rc"
    failures=$((failures + 1))
else
    echo "ok   good"
fi
[ "$failures" -eq 0 ]
