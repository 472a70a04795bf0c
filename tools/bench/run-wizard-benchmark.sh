#!/usr/bin/env bash
# The wizard benchmark: the time from the installer's process start until its start page
# stands, next to an empty GUI program that shows one dialog, timed inside Wine by
# measure_first_dialog; and a quick installation through the wizard, driven from outside by
# measure_click_to_exit, timed from the click on Install until Exit stands and until the first
# file is copied (the wait for the payload's check). Each run in a fresh Wine prefix; prints the
# medians and the ratio of the first two.
#   tools/bench/run-wizard-benchmark.sh [runs]     (default 5; build folder build/bench,
#                                                   or $CV_BENCH_BUILD)
set -euo pipefail

cd "$(dirname "$0")/../.."
runs=${1:-5}
build=${CV_BENCH_BUILD:-build/bench}

export CV_DEPS_PREFIX=${CV_DEPS_PREFIX:-$(tools/build-deps.sh)}
[ -f "$build/CMakeCache.txt" ] || cmake --preset default -B "$build" >/dev/null
cmake --build "$build" --target wizard_benchmark >/dev/null

bench=$build/bench
mkdir -p "$bench"
. tools/bench/wine-session.sh
bin=$build/tests/bin
declare -A program=([w]="$(windows "$(tools/installer-file.sh "$build")")" [e]="$(windows "$bin/empty_dialog.exe")")

results=$bench/wizard-results.txt
: >"$results"
echo "load before: $(uptime)"
for run in $(seq "$runs"); do
  for which in w e; do
    log=$bench/wizard-run-$which-$run.log
    CV_FRESH_PREFIX=1 tools/wine-run.sh "$(windows "$bin/measure_first_dialog.exe")" "${program[$which]}" >"$log" 2>&1 || true
    line=$(grep -a '^first_dialog: seconds=' "$log" || echo "first_dialog: failed")
    echo "$which $run $line" | tee -a "$results"
    case $line in *seconds=*) ;; *) echo "run $which $run failed, see $log" >&2; exit 1 ;; esac
  done
  # The driver knows the status line by its English text, as the wizard's tests run.
  log=$bench/wizard-run-i-$run.log
  LC_ALL=en_US.UTF-8 CV_FRESH_PREFIX=1 tools/wine-run.sh "$(windows "$bin/measure_click_to_exit.exe")" >"$log" 2>&1 || true
  line=$(grep -a '^click_to_exit: click_to_exit_seconds=' "$log" | tr -d '\r' || echo "click_to_exit: failed")
  echo "i $run $line" | tee -a "$results"
  case $line in *click_to_exit_seconds=*) ;; *) echo "run i $run failed, see $log" >&2; exit 1 ;; esac
done
echo "load after: $(uptime)"

python3 - "$results" <<'PY'
import re, statistics, sys
figures = {}
for line in open(sys.argv[1]):
    which = line.split(" ", 1)[0]
    for name, value in re.findall(r"(\w*seconds)=([0-9.]+)", line):
        figures.setdefault(which if which != "i" else name, []).append(float(value))
median = {w: statistics.median(s) for w, s in figures.items()}
names = {"w": "installer, start to start page", "e": "empty GUI program, start to its dialog",
         "click_to_exit_seconds": "quick installation, Install to Exit",
         "waited_for_check_seconds": "quick installation, Install to first copy"}
for w in names:
    print(f"{names[w]:<42} median {median[w]:6.3f} s   runs " + " ".join(f"{s:.3f}" for s in figures[w]))
print(f"installer / empty program = {median['w'] / median['e']:.2f}")
PY
