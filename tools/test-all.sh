#!/usr/bin/env bash
# Sets everything up and runs every test: the plain build, then the build
# under AddressSanitizer and UndefinedBehaviorSanitizer, then the optimised
# build with its Debian package, then the fuzzers for a short, fixed time
# each. Compiler warnings are errors in all of them.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLANE_WERROR=ON
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DQUILLANE_SANITIZE=ON -DQUILLANE_BENCHMARKS=OFF -DQUILLANE_WERROR=ON
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp" \
  ctest --test-dir build-asan --output-on-failure -j"$jobs"

# The optimised build a packager makes, and the Debian package from it.
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DQUILLANE_WERROR=ON
cmake --build build-release -j"$jobs"
(cd build-release && cpack -G DEB)

tools/run-fuzzers.sh
