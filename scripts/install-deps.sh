#!/usr/bin/env bash
# Installs every Debian package Quillweave needs to build, run and test.
# Idempotent: when everything is present it returns at once, without touching apt.
set -euo pipefail

packages=(
    # build
    cmake g++ make pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-webengine-dev libqt6webenginecore6-bin libgl-dev
    # the converter parses with libcmark-gfm and its extensions; its exports go through pandoc;
    # the help links go through xdg-open; the cmark-gfm command is the benchmark's yardstick;
    # the preview typesets math with KaTeX and colours code with highlight.js, from their own
    # files, never from the network
    libcmark-gfm-dev libcmark-gfm-extensions-dev cmark-gfm
    pandoc xdg-utils libjs-katex libjs-highlight.js
    # spell checking: the Hunspell library and the American English dictionary (every other
    # hunspell-* dictionary the user installs is offered too)
    libhunspell-dev hunspell-en-us
    # fonts: Courier-like monospace (FreeMono, Liberation Mono) and a sans for the interface;
    # the LaTeX export names DejaVu (with its italics) and, for CJK text, WenQuanYi Micro Hei
    # (5 MB; Noto CJK would be 91 MB); fontconfig lets a test check they are there
    fonts-freefont-ttf fonts-liberation fonts-dejavu-core fonts-dejavu-extra fonts-wqy-microhei
    fontconfig
    # test: a virtual X server with a window manager and a keyboard driver for the tests that
    # use the real program, PDF inspection, zip listing, desktop entry check, formatting check
    xvfb xauth x11-utils openbox xdotool poppler-utils unzip desktop-file-utils clang-format
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
