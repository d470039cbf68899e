#!/bin/sh
# Installs what is missing, builds everything, and runs every test (unit, loopback and fuzz).
set -e
cd "$(dirname "$0")/.."
./tools/setup.sh
export QT_QPA_PLATFORM=offscreen
cd build
ctest --output-on-failure -j"$(nproc)"
