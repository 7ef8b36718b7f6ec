#!/usr/bin/env bash
# ./run.sh       install what is missing, build Release in build/, run the production
# ./run.sh test  the same set-up, then every test (under a virtual display if there is none)
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)"
case "${1:-}" in
  test) exec scripts/with-display ctest --test-dir build --output-on-failure -j"$(nproc)" ;;
  "")   cd build && exec ./grobulant ;;
  *)    echo "usage: ./run.sh [test]" >&2; exit 2 ;;
esac
