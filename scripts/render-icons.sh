#!/usr/bin/env bash
# Renders the application icon's PNG sizes from its SVG drawing. The PNGs are committed, so the
# build needs no SVG renderer; run this (needs rsvg-convert, Debian librsvg2-bin) after editing
# resources/icons/hicolor/scalable/apps/quillweave.svg.
set -euo pipefail
icons="$(cd "$(dirname "$0")/../resources/icons/hicolor" && pwd)"
for size in 16 32 48 64 128 256; do
    mkdir -p "$icons/${size}x${size}/apps"
    rsvg-convert -w "$size" -h "$size" "$icons/scalable/apps/quillweave.svg" \
        -o "$icons/${size}x${size}/apps/quillweave.png"
done
