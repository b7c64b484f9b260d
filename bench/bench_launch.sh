#!/usr/bin/env bash
# Launch to the welcome window, as a user starts the program: milliseconds until the window is
# mapped on the X display, and the program's memory (resident set, megabytes) at that moment.
# Needs a display and xdotool; prints figures and asserts nothing.
#   bench/bench_launch.sh [PROGRAM] [RUNS]
set -u
program=${1:-$(dirname "$0")/../build/stage/bin/quillweave}
runs=${2:-7}
if [ -z "${DISPLAY:-}" ] || ! command -v xdotool >/dev/null 2>&1; then
    echo "bench_launch: needs an X display and xdotool; skipped"
    exit 0
fi
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
times=()
rss=()
for _ in $(seq "$runs"); do
    start=$(date +%s%N)
    HOME=$home XDG_CONFIG_HOME=$home/.config QTWEBENGINE_DISABLE_SANDBOX=1 "$program" 2>/dev/null &
    pid=$!
    until xdotool search --onlyvisible --pid "$pid" --name "Welcome" >/dev/null 2>&1; do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.005
    done
    end=$(date +%s%N)
    times+=($(((end - start) / 1000000)))
    rss+=($(awk '/^VmRSS:/ { print int($2 / 1024) }' "/proc/$pid/status" 2>/dev/null || echo 0))
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
done
median() { printf '%s\n' "$@" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
echo "launch to welcome window: $(median "${times[@]}") ms, $(median "${rss[@]}") MB resident (median of $runs)"
