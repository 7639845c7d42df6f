#!/usr/bin/env bash
# One Wine session for the win32 tests of a test run: an Xvfb of its own on a
# display number it picks itself, and a fresh WINEPREFIX, initialised once and
# kept by a persistent wineserver until the session stops.
#
#   wine_session.sh start <state-dir> <session_keeper.exe>
#   wine_session.sh run   <state-dir> <program.exe> [arguments...]
#   wine_session.sh stop  <state-dir>
set -euo pipefail

WINE64=${METERLOCK_WINE64:-/usr/lib/wine/wine64}
WINESERVER=${METERLOCK_WINESERVER:-/usr/lib/wine/wineserver}
SCREEN="1920x1080x24"
START_TIMEOUT_S=60

command=$1
state=$2
shift 2

export WINEPREFIX="$state/prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# Wine offers the host's fonts to Windows programs, the colour bitmap emoji
# face included, as a player's Wine or Proton does. The one host font the
# session does not see is the monochrome face the players' zip carries
# (fonts-symbola), so the programs run with only their own copy of it.
export FONTCONFIG_FILE="$state/fonts.conf"

make_font_config() {
    rm -rf "$state/fonts"
    mkdir -p "$state/fonts"
    # The host's own font list, not the session's.
    env -u FONTCONFIG_FILE fc-list --format '%{file}\n' | { grep -vi 'symbola' || true; } |
        sort -u | while read -r font; do
            ln -sf "$font" "$state/fonts/"
        done
    cat >"$FONTCONFIG_FILE" <<CONFIG
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <dir>$state/fonts</dir>
  <cachedir>$state/fontconfig-cache</cachedir>
</fontconfig>
CONFIG
}

stop_session() {
    if [ -d "$WINEPREFIX" ]; then "$WINESERVER" -k 2>/dev/null || true; fi
    if [ -f "$state/xvfb.pid" ]; then
        kill "$(cat "$state/xvfb.pid")" 2>/dev/null || true
        rm -f "$state/xvfb.pid"
    fi
    rm -rf "$WINEPREFIX" "$state/display"
}

case "$command" in
start)
    mkdir -p "$state"
    stop_session
    make_font_config
    # Xvfb writes its display number to the file once it accepts connections.
    : >"$state/display"
    setsid Xvfb -displayfd 3 -screen 0 "$SCREEN" -noreset -nolisten tcp \
        3>"$state/display" </dev/null >"$state/xvfb.log" 2>&1 &
    echo $! >"$state/xvfb.pid"
    for _ in $(seq $((START_TIMEOUT_S * 10))); do
        [ -s "$state/display" ] && break
        sleep 0.1
    done
    [ -s "$state/display" ] || { echo "Xvfb did not start"; cat "$state/xvfb.log"; exit 1; }
    export DISPLAY=":$(head -n1 "$state/display")"
    echo "wine session on display $DISPLAY, prefix $WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    # A persistent server keeps the prefix warm between the test programs.
    setsid "$WINESERVER" -p </dev/null >"$state/wineserver.log" 2>&1
    "$WINE64" wineboot --init </dev/null >"$state/wineboot.log" 2>&1
    # Keeps the desktop up between the test programs (see session_keeper.cpp).
    rm -f "$state/keeper.ready"
    setsid "$WINE64" "$1" "Z:${state//\//\\}\\keeper.ready" </dev/null >"$state/keeper.log" 2>&1 &
    for _ in $(seq $((START_TIMEOUT_S * 10))); do
        [ -f "$state/keeper.ready" ] && break
        sleep 0.1
    done
    [ -f "$state/keeper.ready" ] || { echo "the Wine desktop did not start"; exit 1; }
    echo "prefix ready"
    ;;
run)
    [ -s "$state/display" ] || { echo "no wine session in $state"; exit 1; }
    export DISPLAY=":$(head -n1 "$state/display")"
    exec "$WINE64" "$@"
    ;;
stop)
    stop_session
    ;;
*)
    echo "usage: $0 start|run|stop <state-dir> ..." >&2
    exit 2
    ;;
esac
