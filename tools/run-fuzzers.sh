#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a short, fixed time
# on its seed corpus. Fails on any crash or sanitizer report.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-30}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Debug \
  -DQUILLANE_SANITIZE=ON -DQUILLANE_FUZZERS=ON -DQUILLANE_TESTS=OFF -DQUILLANE_BENCHMARKS=OFF \
  -DCMAKE_CXX_FLAGS="-Wno-error -fsanitize=fuzzer-no-link"
cmake --build build-fuzz -j"$(nproc)" --target fuzz_config_reader fuzz_response_file fuzz_server_replies fuzz_journal
for target in config_reader:config response_file:response server_replies:replies journal:journal; do
  name=${target%%:*}
  corpus=${target##*:}
  work=$(mktemp -d)
  cp tests/fuzz/corpus/"$corpus"/* "$work"/
  echo "fuzzing $name for $seconds s"
  ASAN_OPTIONS=detect_leaks=1 build-fuzz/tests/fuzz/fuzz_"$name" -max_total_time="$seconds" \
    -max_len=4096 -print_final_stats=1 "$work"
  rm -rf "$work"
done
