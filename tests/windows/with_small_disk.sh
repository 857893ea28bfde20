#!/usr/bin/env bash
# Runs the Windows test program under Wine with a small disk of its own: a 16 MB tmpfs mounted
# over a fresh folder of the test's Wine prefix, named to the tests in VL_SMALL_DISK, so that
# they can fill it and see a real "disk full". Mounting needs root; without it (or where the
# mount is refused) the program runs without VL_SMALL_DISK and those tests skip. The tmpfs is
# unmounted and its folder removed however the program ends.
#   with_small_disk.sh vl_windows_tests.exe --gtest_filter='*SmallDisk*'
set -eu
here=$(cd "$(dirname "$0")" && pwd)
wine_exec="$here/../../tools/lib/wine-exec"
exe=$1
shift

take_down() {
    # A process of the prefix that still holds a file there must not keep the mount.
    if mountpoint -q "$1"; then umount "$1" 2>/dev/null || umount -l "$1" 2>/dev/null || true; fi
    rmdir "$1" 2>/dev/null || true
}
disk=
install_disk=
data_disk=
child=
cleanup() {
    if [ -n "$child" ] && kill -0 "$child" 2>/dev/null; then
        kill "$child" 2>/dev/null || true
        wait "$child" 2>/dev/null || true
    fi
    if [ -n "$disk" ]; then take_down "$disk"; fi
    if [ -n "$install_disk" ]; then take_down "$install_disk"; fi
    # ProgramData itself stays, as it was before the mount.
    if [ -n "$data_disk" ] && mountpoint -q "$data_disk"; then
        umount "$data_disk" 2>/dev/null || umount -l "$data_disk" 2>/dev/null || true
    fi
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

if [ "$(id -u)" -eq 0 ] && [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX/drive_c" ]; then
    # A run that was killed outright left its disk behind in this prefix: take it down first.
    for old in "$WINEPREFIX"/drive_c/vl-small-disk.*; do
        if [ -d "$old" ]; then take_down "$old"; fi
    done
    for old in "$WINEPREFIX/drive_c/Program Files/Velmoranth" "$WINEPREFIX/drive_c/ProgramData"; do
        if mountpoint -q "$old"; then take_down "$old"; fi
    done
    folder=$(mktemp -d "$WINEPREFIX/drive_c/vl-small-disk.XXXXXX")
    if mount -t tmpfs -o size=16m,mode=0777 vl-small-disk "$folder"; then
        disk=$folder
        export VL_SMALL_DISK="C:\\${folder##*/}"
    else
        rmdir "$folder"
        echo "with_small_disk: tmpfs could not be mounted; the small-disk tests skip" >&2
    fi
    # The program takes its install folder from the system, not from the environment, so the
    # installation's own folder is a small disk too (where it is not there yet, or is empty).
    install_folder="$WINEPREFIX/drive_c/Program Files/Velmoranth"
    if [ -n "$disk" ] && mkdir -p "$install_folder" && [ -z "$(ls -A "$install_folder")" ]; then
        if mount -t tmpfs -o size=16m,mode=0777 vl-small-install "$install_folder"; then
            install_disk=$install_folder
            export VL_SMALL_INSTALL_DISK=1
        else
            rmdir "$install_folder"
        fi
    fi
    # The host keeps its data under the system's ProgramData, whatever the environment says, so
    # ProgramData gets a small disk of its own too, holding a copy of what is in it now. (Over
    # the host data folder itself the mount would read as a reparse point, which the host
    # refuses as its data folder.)
    program_data="$WINEPREFIX/drive_c/ProgramData"
    if [ -n "$disk" ] && [ -d "$program_data" ] && ! mountpoint -q "$program_data"; then
        copy=$(mktemp -d "${TMPDIR:-/tmp}/vl-program-data.XXXXXX")
        cp -a "$program_data/." "$copy/"
        if mount -t tmpfs -o size=16m,mode=0777 vl-small-data "$program_data"; then
            data_disk=$program_data
            cp -a "$copy/." "$program_data/"
            export VL_SMALL_DATA_DISK=1
        fi
        rm -rf "$copy"
    fi
else
    echo "with_small_disk: not root under Wine; the small-disk tests skip" >&2
fi

run=$wine_exec
command -v cygpath >/dev/null 2>&1 && run=  # on Windows the program runs directly
# In the background, so that a TERM from a time limit reaches the trap (and the unmount) at once.
set +e
$run "$exe" "$@" &
child=$!
wait "$child"
status=$?
child=
set -e
exit "$status"
