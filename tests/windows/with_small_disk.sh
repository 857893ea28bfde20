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

disk=
cleanup() {
    if [ -n "$disk" ]; then
        # A process of the prefix that still holds a file there must not keep the mount.
        umount "$disk" 2>/dev/null || umount -l "$disk" 2>/dev/null || true
        rmdir "$disk" 2>/dev/null || true
    fi
}
trap cleanup EXIT

if [ "$(id -u)" -eq 0 ] && [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX/drive_c" ]; then
    folder=$(mktemp -d "$WINEPREFIX/drive_c/vl-small-disk.XXXXXX")
    if mount -t tmpfs -o size=16m,mode=0777 vl-small-disk "$folder"; then
        disk=$folder
        export VL_SMALL_DISK="C:\\${folder##*/}"
    else
        rmdir "$folder"
        echo "with_small_disk: tmpfs could not be mounted; the small-disk tests skip" >&2
    fi
else
    echo "with_small_disk: not root under Wine; the small-disk tests skip" >&2
fi

run=$wine_exec
command -v cygpath >/dev/null 2>&1 && run=  # on Windows the program runs directly
set +e
$run "$exe" "$@"
status=$?
set -e
exit "$status"
