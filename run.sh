#!/usr/bin/env bash
# ./run.sh       install what is missing, build Release in build/, run the production (with no
#                display: render it to build/grobulant.mp4)
# ./run.sh test  the same set-up, then every test (under a virtual display if there is none),
#                then, once they pass, the hardening stages: the suites and a short render on
#                a sanitizer build, and a minute of fuzzing per file loader
#                (scripts/check-hardened), and the Windows build under Wine
#                (scripts/check-windows)
set -euo pipefail
# A mistyped argument is told at once, not after installing and building.
case "$#:${1:-}" in
  0:|1:test) ;;
  *) echo "usage: ./run.sh [test]" >&2; exit 2 ;;
esac
cd "$(dirname "$0")"
scripts/install-deps
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)"
case "${1:-}" in
  test) scripts/with-display ctest --test-dir build --output-on-failure -j"$(nproc)"
        scripts/test-pulse
        scripts/check-hardened
        scripts/check-web
        exec scripts/check-windows ;;
  "")   cd build
        # Nowhere to show a window: the production as a video instead, so a run gives a result
        # anywhere.
        if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
          echo "No display (neither DISPLAY nor WAYLAND_DISPLAY is set): rendering the production to build/grobulant.mp4 instead." >&2
          exec ./grobulant-render --video grobulant.mp4 --fps 30
        fi
        exec ./grobulant ;;
esac
