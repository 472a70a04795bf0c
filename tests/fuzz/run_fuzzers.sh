#!/usr/bin/env bash
# Builds the parsers' fuzz targets for this machine and runs each for a bounded time.
# Usage: run_fuzzers.sh SOURCE_DIR WORK_DIR BOOST_INCLUDE SECONDS_PER_TARGET
set -euo pipefail
source_dir=$1 work=$2 boost_include=$3 seconds=$4
skip=77

if ! command -v clang++ >/dev/null; then
  echo "SKIPPED: clang++ is not installed, the parsers cannot be fuzzed on this machine"
  exit $skip
fi

cmake -S "$source_dir/tests/fuzz/host" -B "$work/build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_COMPILER_LAUNCHER= -DCV_SOURCE_DIR="$source_dir" -DCV_BOOST_INCLUDE="$boost_include" >/dev/null
cmake --build "$work/build" >/dev/null
rm -rf "$work/seeds"
python3 "$source_dir/tests/fuzz/make_seeds.py" "$work/seeds"

status=0
for target in archive_table log_reader; do
  # Units found in earlier runs stay in the work folder and start the next run.
  mkdir -p "$work/corpus/$target" "$work/findings/$target"
  echo "== $target: $seconds s"
  if ! "$work/build/${target}_fuzzer" -max_total_time="$seconds" -malloc_limit_mb=64 -rss_limit_mb=1024 \
      -timeout=10 -print_final_stats=1 -print_coverage=1 -artifact_prefix="$work/findings/$target/" \
      "$work/corpus/$target" "$work/seeds/$target" >"$work/$target.log" 2>&1; then
    status=1
    tail -n 60 "$work/$target.log"
  fi
  grep -E "^#[0-9]+[[:space:]]+(INITED|DONE)|stat::number_of_executed_units" "$work/$target.log" || true
  # Edges of the parser's own sources that the run reached (the log writer's functions count too).
  grep -E "^(UN)?COVERED_FUNC.*(archive_format|log_text)\.cpp" "$work/$target.log" |
    sed -E 's/.*edges: ([0-9]+)\/([0-9]+).*/\1 \2/' |
    awk '{ hit += $1; all += $2 } END { printf "edges of the parser sources: %d of %d\n", hit, all }'

done
exit $status
