#!/bin/bash
# Start-up cost: median wall time of 20 runs of "ravcli version" beside /bin/true.
# Usage: bench/startup.sh [path/to/ravcli]   (default: the release build, built when missing)
set -e
ROOT=$(cd "$(dirname "$0")/.." && pwd)
RAVCLI=${1:-$ROOT/build/release/bin/ravcli}
if [ ! -x "$RAVCLI" ]; then
  . "$ROOT/scripts_common.sh"
  RAV_ROOT=$ROOT rav_build "$ROOT/build/release" -DCMAKE_BUILD_TYPE=Release
fi
RUNS=20
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
# A host without controllers, and the stand-in library beside the working folder.
echo '{"controllers": []}' > "$WORK/simhost.json"
[ -e "$(dirname "$RAVCLI")/libquarrix.so" ] && ln -s "$(dirname "$RAVCLI")/libquarrix.so" "$WORK/libquarrix.so"
export QUARRIX_SIM_STATE=$WORK/simhost.json

# median_ms command...: runs the command RUNS times, prints the median in milliseconds.
median_ms() {
  local times=()
  for ((i = 0; i < RUNS; i++)); do
    local start end
    start=$(date +%s%N)
    (cd "$WORK" && "$@" >/dev/null 2>&1) || true
    end=$(date +%s%N)
    times+=($(( (end - start) / 1000 )))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{v[NR]=$1} END {m = (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2; printf "%.3f\n", m / 1000}'
}

printf '%-22s %10s\n' "command" "median ms"
printf '%-22s %10s\n' "/bin/true" "$(median_ms /bin/true)"
printf '%-22s %10s\n' "ravcli version" "$(median_ms "$RAVCLI" version)"
