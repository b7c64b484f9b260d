#!/bin/sh
# Runs one test that needs a real X server:
#   with-x-server.sh [--wm] PROGRAM [ARGS...]
# On the display there is, or else on a private Xvfb of its own, so tests never share a server
# that resets between them. With --wm a window manager (openbox) runs on that display for the
# test's whole life, as on a desktop: tests that drive keys and focus need one.
# Exits 77 (CTest's "skipped") with the reason when no X server can be had.
set -u
wm=0
if [ "${1:-}" = "--wm" ]; then
    wm=1
    shift
fi

if [ -z "${DISPLAY:-}" ]; then
    if ! command -v xvfb-run >/dev/null 2>&1; then
        echo "SKIPPED: no X display and no xvfb-run (scripts/install-deps.sh installs xvfb)"
        exit 77
    fi
    if [ "$wm" = 1 ]; then
        exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" --wm "$@"
    fi
    exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$@"
fi

if [ "$wm" = 1 ]; then
    if ! command -v openbox >/dev/null 2>&1; then
        echo "SKIPPED: this test needs a window manager and openbox is missing (scripts/install-deps.sh installs it)"
        exit 77
    fi
    openbox --sm-disable >/dev/null 2>&1 &
    wm_pid=$!
    # The manager owns the screen once it has set its check window; the test starts after.
    tries=0
    while [ $tries -lt 50 ] && ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window; do
        sleep 0.1
        tries=$((tries + 1))
    done
    "$@"
    status=$?
    kill "$wm_pid" 2>/dev/null
    wait "$wm_pid" 2>/dev/null
    exit $status
fi
exec "$@"
