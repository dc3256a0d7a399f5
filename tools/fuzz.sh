#!/usr/bin/env bash
# A bounded fuzzing run of the schema layer (clang's libFuzzer with address and undefined-behaviour
# sanitizers). FUZZ_SECONDS sets the time; the corpus grows across runs in build/fuzz/corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-20}

# Line tables are all the sanitizers' reports need to name the file and line of a fault.
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNOOK_FUZZ=ON \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -gline-tables-only -DNDEBUG" \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined" >/dev/null
cmake --build build/fuzz --target schema-fuzz

mkdir -p build/fuzz/corpus build/fuzz/seeds
cp content/*.json build/fuzz/seeds/
build/fuzz/core/schema-fuzz build/fuzz/corpus build/fuzz/seeds \
  -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 2>&1 |
  grep -E '^(#[0-9]+ +DONE|Done|stat::number_of_executed_units|==[0-9]+==ERROR|SUMMARY)' || true
# libFuzzer exits non-zero on any crash, leak or time-out; PIPESTATUS keeps that status.
exit "${PIPESTATUS[0]}"
