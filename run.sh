#!/usr/bin/env bash
# ./run.sh       install what is missing, build Release in build/ what a run needs (the
#                production, the render tool, the generators and data/), run the production
#                (with no display: render it to build/grobulant.mp4)
# ./run.sh test  the same set-up, then builds the rest (the suites, the benchmarks) and runs
#                every test (under a virtual display if there is none),
#                then, once they pass, the hardening stages: the suites and a short render on
#                a sanitizer build, and a minute of fuzzing per file loader
#                (scripts/check-hardened), the Windows build under Wine
#                (scripts/check-windows), the browser's build in headless Chromium
#                (scripts/check-web), and the Linux archive on a bare Debian 12 root
#                (scripts/check-release; run as root, unless GROBULANT_CHECK_RELEASE=0)
set -euo pipefail
# A mistyped argument is told at once, not after installing and building.
case "$#:${1:-}" in
  0:|1:test) ;;
  *) echo "usage: ./run.sh [test]" >&2; exit 2 ;;
esac
cd "$(dirname "$0")"
scripts/install-deps
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
case "${1:-}" in
  test) cmake --build build -j"$(nproc)"
        scripts/with-display ctest --test-dir build --output-on-failure -j"$(nproc)"
        scripts/test-pulse
        scripts/check-hardened
        scripts/check-windows
        scripts/check-web
        exec scripts/check-release --in-suite ;;
  "")   # Nowhere to show a window: the production as a video instead, so a run gives a result
        # anywhere. Said first, so that the build's output is not all a first run shows.
        headless=0
        if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
          headless=1
          echo "No display (neither DISPLAY nor WAYLAND_DISPLAY is set): once built, the production is rendered to build/grobulant.mp4 instead." >&2
        fi
        # Only what a run needs (the production, the render tool, the generators behind them
        # and data/): the suites and benchmarks would keep a first run waiting for minutes.
        echo "Building the production, grobulant-render and data/ in build/ (the first time takes a minute or more)." >&2
        cmake --build build -j"$(nproc)" --target grobulant grobulant-render data
        cd build
        if [ "$headless" = 1 ]; then
          echo "Rendering the production to build/grobulant.mp4 (30 frames a second, with its sound)." >&2
          exec ./grobulant-render --video grobulant.mp4 --fps 30
        fi
        exec ./grobulant ;;
esac
