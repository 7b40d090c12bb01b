#!/usr/bin/env bash
# Builds the demo and its content, then starts it from the generated run directory.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh
ensure_packages "$BUILD_PACKAGES"
build_project build -DPPL_BUILD_TESTS=OFF
run_dir=build/out/run
mkdir -p "$run_dir"
cd "$run_dir"
exec ../../app/ppldemo
