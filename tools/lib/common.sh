# Shared by the developer commands: prerequisites, builds, a private Wine prefix and display.
# Sourced, not run.

VL_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
VL_PACKAGES="cmake make g++ libgtest-dev googletest nlohmann-json3-dev g++-mingw-w64-x86-64-posix
binutils-mingw-w64-x86-64 wine wine64 xvfb x11-utils imagemagick openssl curl python3
clang-format-14 osslsigncode clang-16 libclang-rt-16-dev"

vl_jobs() {
    # Shared machines may have only two cores; never ask for more than we have.
    local n
    n=$(nproc 2>/dev/null || echo 2)
    [ "$n" -gt 4 ] && n=4
    echo "$n"
}

vl_ensure_packages() {  # vl_ensure_packages [PACKAGE...]: the project's own list without any
    local missing=""
    for p in ${*:-$VL_PACKAGES}; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
    done
    [ -z "$missing" ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing packages:$missing" >&2
        echo "Install them with:" >&2
        echo "  sudo apt-get install -y --no-install-recommends$missing" >&2
        exit 1
    fi
    echo "Installing:$missing"
    export DEBIAN_FRONTEND=noninteractive
    # Another installation running on the machine holds the package locks: wait for it (up to
    # ten minutes) rather than fail at once.
    local wait_for_lock="-o DPkg::Lock::Timeout=600"
    vl_wait_for_package_locks
    # shellcheck disable=SC2086
    apt-get $wait_for_lock update -qq
    # shellcheck disable=SC2086
    apt-get $wait_for_lock install -y -qq --no-install-recommends $missing
}

# apt-get's own wait covers the dpkg lock but not every one of the lists' locks; this waits
# until no process holds any of them, saying so once.
vl_wait_for_package_locks() {
    local locks="/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock
/var/cache/apt/archives/lock" waited=0 said=""
    command -v fuser >/dev/null || return 0
    # shellcheck disable=SC2086
    while fuser $locks >/dev/null 2>&1 && [ "$waited" -lt 600 ]; do
        [ -n "$said" ] || { echo "Waiting for another package installation to finish..." >&2; said=1; }
        sleep 2
        waited=$((waited + 2))
    done
}

# One formatter version for everybody: another clang-format release formats differently.
VL_CLANG_FORMAT=clang-format-14

vl_format_sources() {  # vl_format_sources [--check]
    local files differ=""
    files=$(git -C "$VL_ROOT" ls-files '*.cpp' '*.h')
    if [ "${1:-}" != "--check" ]; then
        # shellcheck disable=SC2086
        (cd "$VL_ROOT" && $VL_CLANG_FORMAT -i $files)
        return 0
    fi
    local f
    for f in $files; do
        $VL_CLANG_FORMAT "$VL_ROOT/$f" | cmp -s - "$VL_ROOT/$f" || differ="$differ $f"
    done
    if [ -n "$differ" ]; then
        echo "These files are not formatted as .clang-format says:" >&2
        printf '  %s\n' $differ >&2
        echo "Fix them with: tools/format" >&2
        return 1
    fi
}

# Build folders: build/linux and build/windows, or build/<tag>-linux ... with VL_BUILD_TAG set
# (so that several people can build side by side in one checkout).
vl_build_dir() {  # vl_build_dir linux|windows
    if [ -n "${VL_BUILD_TAG:-}" ]; then echo "$VL_ROOT/build/$VL_BUILD_TAG-$1"; else echo "$VL_ROOT/build/$1"; fi
}

vl_build() {  # vl_build linux|windows [extra cmake args]
    local preset=$1
    shift
    cmake --preset "$preset" -B "$(vl_build_dir "$preset")" "$@" >/dev/null
    cmake --build "$(vl_build_dir "$preset")" -j "$(vl_jobs)"
}

# A Wine prefix of our own: never the user's. Sets WINEPREFIX and keeps its server alive so
# that services survive between programs; vl_wine_down ends that server and nothing else.
vl_wine_up() {  # vl_wine_up FOLDER
    export WINEPREFIX=$1 WINEARCH=win64 WINEDEBUG=-all
    VL_OWN_WINEPREFIX=$1
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    mkdir -p "$WINEPREFIX"
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        wineboot -i >/dev/null 2>&1 </dev/null
        wineserver -w
    fi
    # Desktop and Documents point into the Linux home in a fresh prefix; keep them inside it.
    local user_dir
    for user_dir in "$WINEPREFIX"/drive_c/users/*/; do
        for link in Desktop Documents Downloads Music Pictures Videos Templates; do
            if [ -L "$user_dir$link" ]; then rm -f "$user_dir$link"; mkdir -p "$user_dir$link"; fi
        done
    done
    wineserver -p </dev/null >/dev/null 2>&1
    # Start the prefix's own services now, detached from our output: a services.exe started
    # later inside a pipeline would inherit its streams and the pipeline would never end.
    wine cmd /c exit </dev/null >/dev/null 2>&1 || true
}

vl_wine_down() {
    # Only the server of the prefix vl_wine_up made: a WINEPREFIX of the user's is never touched.
    if [ -n "${VL_OWN_WINEPREFIX:-}" ]; then
        WINEPREFIX="$VL_OWN_WINEPREFIX" wineserver -k >/dev/null 2>&1 || true
    fi
}

# A private X display on Xvfb; sets DISPLAY and VL_XVFB_PID.
vl_xvfb_up() {
    local fifo
    fifo=$(mktemp -u)
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
    VL_XVFB_PID=$!
    local number
    read -r number <"$fifo"
    rm -f "$fifo"
    export DISPLAY=":$number"
}

vl_xvfb_down() {
    if [ -n "${VL_XVFB_PID:-}" ]; then
        kill "$VL_XVFB_PID" 2>/dev/null || true
        wait "$VL_XVFB_PID" 2>/dev/null || true
    fi
}
