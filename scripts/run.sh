#!/usr/bin/env bash
# Starts the editor from the build tree.
set -euo pipefail
build=${1:-build}
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "Quillweave needs a graphical display, and none is set (DISPLAY and WAYLAND_DISPLAY are empty)." >&2
    exit 1
fi
exec "$build/stage/bin/quillweave"
