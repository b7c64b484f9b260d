#!/usr/bin/env bash
# Runs the whole test suite. Most tests use Qt's offscreen platform (set per test by CTest);
# those that need a real X server start a private Xvfb of their own when there is no display
# (tests/support/with-x-server.sh).
set -euo pipefail
build=${1:-build}
cd "$build"
exec ctest --output-on-failure
