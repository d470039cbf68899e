#!/bin/sh
# Installs what building and testing need on Debian 12, then configures and builds: the targets
# named (e.g. quillory), or everything, the tests included, when none is named.
set -e
cd "$(dirname "$0")/.."
PKGS="cmake make g++ pkg-config qt6-base-dev qt6-multimedia-dev qt6-speech-dev qt6-declarative-dev \
  libqt6sql6-sqlite qt6-speech-flite-plugin libgl-dev libgtest-dev fonts-comic-neue fonts-dejavu-core \
  clang libclang-rt-14-dev iproute2"
missing=""
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends $missing
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
if [ "$#" -gt 0 ]; then
  cmake --build build -j"$(nproc)" --target "$@"
else
  cmake --build build -j"$(nproc)"
fi
