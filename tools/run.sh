#!/bin/sh
# Installs what is missing, builds what the window needs (the program, its sound and speech
# module and the stand-in lobby; not the tests), and starts the program.
set -e
cd "$(dirname "$0")/.."
./tools/setup.sh quillory znk_media quillory-lobby
exec ./build/quillory
