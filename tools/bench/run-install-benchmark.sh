#!/usr/bin/env bash
# The install benchmark: the test host's whole installation (a), the floor of the design as a
# window program (w) and as a console program (b), an NSIS 3 installer of the same files with its
# window (n) and silent (c), each run in a fresh Wine prefix and timed inside Wine by
# measure_process; then the host once more with a payload ten times the demo's, and a program
# that shows what one more thread costs in private bytes. Prints the medians, the peak working sets and private bytes, the longest time each window
# left a message unanswered, and in its last lines the ratios, the memory figures and the gap
# against their targets. It runs in the mode this machine allows (tools/wine-arch.sh): all
# 32-bit in a win32 prefix, or all 64-bit in a win64 prefix (NSIS's amd64-unicode stubs).
#   tools/bench/run-install-benchmark.sh [runs]     (default 5; build folder build/bench-win32
#                                                    or build/bench-win64, or $CV_BENCH_BUILD;
#                                                    CV_BENCH_LARGE=0 leaves the ten-times
#                                                    payload out)
# Installs Debian's nsis package when makensis is missing (as root).
set -euo pipefail

cd "$(dirname "$0")/../.."
runs=${1:-5}
. tools/wine-arch.sh
build=${CV_BENCH_BUILD:-build/bench-$CV_WINE_ARCH}
if [ "$CV_WINE_ARCH" = win32 ]; then
  architecture=x86 triplet=i686-w64-mingw32 nsis_target=x86-unicode
else
  architecture=x86_64 triplet=x86_64-w64-mingw32 nsis_target=amd64-unicode
fi
echo "architecture: $architecture; $cv_arch_reason"

if ! command -v makensis >/dev/null; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y nsis >/dev/null
fi
[ -f "$build/CMakeCache.txt" ] ||
  CV_DEPS_PREFIX=$(tools/build-deps.sh "$triplet") cmake --preset "$cv_preset" -B "$build" >/dev/null
cmake --build "$build" --target install_benchmark >/dev/null
large_payload=$build/tests/engine/payload_x10.bin

bench=$build/bench
mkdir -p "$bench"
manifests=$(sed -n 's/^demo_manifests:INTERNAL=//p' "$build/CMakeCache.txt" | tr ';' ' ')
# shellcheck disable=SC2086
python3 tools/bench/make_nsis_installer.py --target "$nsis_target" "$bench/nsis_benchmark.nsi" "$bench/nsis_benchmark.exe" \
  $manifests >/dev/null
# shellcheck disable=SC2086
python3 tools/bench/make_nsis_installer.py --target "$nsis_target" --window "$bench/nsis_window_benchmark.nsi" \
  "$bench/nsis_window_benchmark.exe" $manifests >/dev/null

. tools/bench/wine-session.sh
bin=$build/tests/bin
declare -A command=(
  [a]="$(windows "$bin/install_host.exe")"
  [w]="$(windows "$bin/install_floor_window.exe") C:\\floor-benchmark"
  [b]="$(windows "$bin/install_floor.exe") C:\\floor-benchmark"
  [n]="$(windows "$bench/nsis_window_benchmark.exe") /D=C:\\nsis-benchmark"
  [c]="$(windows "$bench/nsis_benchmark.exe") /S /D=C:\\nsis-benchmark"
  [x]="$(windows "$bin/install_host.exe") /payload $(windows "$large_payload") /blocks $(windows "${large_payload%.bin}.blocks")"
  [t0]="$(windows "$bin/idle_threads.exe") 0"
  [t2]="$(windows "$bin/idle_threads.exe") 2"
)
declare -A name=([a]="host installation, $architecture" [w]="window floor (decompress x2, write, read back)"
                 [b]="console floor (decompress x2, write, read back)" [n]="NSIS 3 with its window, $nsis_target"
                 [c]="NSIS 3 silent, $nsis_target" [x]="host installation, ten-times payload, $architecture")

results=$bench/results.txt
: >"$results"
measure() {
  local which=$1 run=$2 log=$bench/run-$1-$2.log line
  # shellcheck disable=SC2086
  CV_FRESH_PREFIX=1 tools/wine-run.sh "$(windows "$bin/measure_process.exe")" ${command[$which]} >"$log" 2>&1 || true
  # Wine ends the line with CR LF.
  line="$(grep -a '^measure:' "$log" | tr -d '\r' || echo "measure: failed") $(grep -a '^journal:' "$log" | tr -d '\r' || true)"
  echo "$which $run $line   load $(cut -d' ' -f1-3 /proc/loadavg)" | tee -a "$results"
  case $line in *" exit=0"*) ;; *) echo "run $which $run failed, see $log" >&2; exit 1 ;; esac
}
echo "load before: $(uptime)"
for run in $(seq "$runs"); do
  # One run of each in turn, so that a change of the machine's load meets them all.
  for which in a w b n c; do measure "$which" "$run"; done
done
# Memory only: the installer's must not grow with the payload.
[ "${CV_BENCH_LARGE:-1}" = 0 ] || measure x 1
# What a thread costs here: the installer runs two decompressing workers beside its own thread.
measure t0 1
measure t2 1
echo "load after: $(uptime)"

python3 - "$results" "${name[a]}" "${name[w]}" "${name[b]}" "${name[n]}" "${name[c]}" "${name[x]}" <<'PY'
import re, statistics, sys
order = "awbncx"
figures = {}
for line in open(sys.argv[1]):
    which, _run, rest = line.split(" ", 2)
    value = lambda name: float(re.search(name + r"=(-?[0-9.]+)", rest).group(1))
    figures.setdefault(which, []).append((value("seconds"), value("peak_working_set"), value("peak_private_bytes"),
                                          value("longest_gap_ms")))
names = dict(zip(order, sys.argv[2:]))
MiB = 2**20
median = {w: statistics.median(r[0] for r in runs) for w, runs in figures.items()}
peak = {w: max(r[1] for r in runs) / MiB for w, runs in figures.items()}
private = {w: max(r[2] for r in runs) / MiB for w, runs in figures.items()}
gap = {w: max(r[3] for r in runs) for w, runs in figures.items()}
journal = [line.split(" ", 2)[2] for line in open(sys.argv[1]) if line.startswith("a ") and "journal:" in line]
for w in [w for w in order if w in figures]:
    times = " ".join(f"{r[0]:.2f}" for r in figures[w])
    window = f"   longest gap {gap[w]:.1f} ms" if gap[w] >= 0 else "   no window"
    print(f"({w}) {names[w]:<52} median {median[w]:6.2f} s   runs {times}   "
          f"peak working set {peak[w]:.1f} MiB   peak private bytes {private[w]:.1f} MiB{window}")
print(f"a/n = {median['a'] / median['n']:.2f}   (target at most 0.90)")
print(f"a/c = {median['a'] / median['c']:.2f}   (target at most 1.20)")
print(f"a/w = {median['a'] / median['w']:.2f}   (target at most 1.10)")
print(f"a/b = {median['a'] / median['b']:.2f}   (no target)")
print(f"installer's peak private bytes {private['a']:.1f} MiB   (target at most 8 MiB)")
print(f"installer's peak working set less the console floor's {peak['a'] - peak['b']:+.1f} MiB   (target at most 4 MiB)")
if "x" in figures:
    print(f"ten-times payload less the demo's: peak working set {peak['x'] - peak['a']:+.1f} MiB, "
          f"peak private bytes {private['x'] - private['a']:+.1f} MiB   (target at most 1 MiB each)")
print(f"installer's longest unanswered gap {gap['a']:.1f} ms   (target at most 50 ms)")
if journal:
    jvalue = lambda name: [float(re.search(r"journal:.* " + name + r"=([0-9.]+)", j).group(1)) for j in journal]
    writing = statistics.median(jvalue("seconds"))
    print(f"installer's journal: {jvalue('records')[0]:.0f} records, {jvalue('bytes')[0] / 1024:.1f} KiB, "
          f"median {writing * 1000:.1f} ms writing and flushing ({writing / median['a'] * 100:.1f} % of its median)")
thread = (private["t2"] - private["t0"]) / 2
print(f"one more thread costs {thread:.2f} MiB of private bytes here (idle_threads); the installer's peak "
      f"less its two workers' threads: {private['a'] - 2 * thread:.1f} MiB")
PY
