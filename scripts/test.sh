#!/usr/bin/env bash
# Runs the whole test suite. Tests that need a real X server get one from Xvfb when there is
# no display; the rest use Qt's offscreen platform (set per test by CTest).
set -euo pipefail
build=${1:-build}
cd "$build"
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure
fi
exec ctest --output-on-failure
