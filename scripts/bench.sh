#!/usr/bin/env bash
# Runs the benchmarks; they print figures and assert nothing.
set -euo pipefail
build=${1:-build}
export QTWEBENGINE_DISABLE_SANDBOX=1
for b in "$build"/bench/bench_*; do
    [ -x "$b" ] || continue
    echo "== $(basename "$b")"
    if [ -z "${DISPLAY:-}" ]; then
        QT_QPA_PLATFORM=offscreen "$b"
    else
        "$b"
    fi
done
echo "== bench_launch"
bash bench/bench_launch.sh "$build/stage/bin/quillweave"
