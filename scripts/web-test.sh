#!/usr/bin/env bash
# Builds the web page (scripts/web.sh) and runs its tests in headless Chromium on both of its
# software rasterisers (ctest label web): the page's part of scripts/test.sh, on its own.
#
#   bash scripts/web-test.sh [--content OUT_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/web.sh --no-serve "$@"
ctest --test-dir build-web -L web --output-on-failure --no-tests=error
