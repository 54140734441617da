#!/bin/bash
# Start-up cost: "ravcli version" on a host without controllers and on the 4x240 state file, each
# run started directly and paired with a /bin/true run; medians of the per-pair ratios, with spread.
# Usage: bench/startup.sh [path/to/ravcli] [--runs N]   (default: the release build, built when missing)
set -e
ROOT=$(cd "$(dirname "$0")/.." && pwd)
exec python3 "$ROOT/bench/call_show.py" --startup "$@"
