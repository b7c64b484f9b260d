#!/usr/bin/env bash
# The whole set-up on a fresh Debian 12 machine, then one make target:
#   bash setup.sh run     install what is missing, build, start the editor
#   bash setup.sh test    install what is missing, build, run every test (headless is fine)
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/install-deps.sh
exec make "${@:-run}"
