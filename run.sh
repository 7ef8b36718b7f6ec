#!/usr/bin/env bash
# ./run.sh       install what is missing, build Release in build/, run the production
# ./run.sh test  the same set-up, then every test (under a virtual display if there is none),
#                then the sanitizer build's suites and a short fuzzing run (scripts/check-hardened;
#                GROBULANT_FUZZ_SECONDS sets the seconds per fuzz target, default 60)
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)"
case "${1:-}" in
  test) scripts/with-display ctest --test-dir build --output-on-failure -j"$(nproc)"
        exec scripts/check-hardened ;;
  "")   cd build && exec ./grobulant ;;
  *)    echo "usage: ./run.sh [test]" >&2; exit 2 ;;
esac
