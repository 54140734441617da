#!/bin/bash
# Records reply-fuzzer seeds: each command of the fuzz target's table runs once on a fixture host
# of the simulated platform, and the replies it got become fuzz/reply_corpus/seed-<host>-<n>.
#   fuzz/record_seeds.sh [build folder (default build/test)] [command numbers (default all)]
set -e
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "${1:-$ROOT/build/test}" && pwd)
shift || true
COMMANDS=${*:-$(seq 0 25)}
OUT=$ROOT/fuzz/reply_corpus
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$OUT"
for host in classic; do
  for n in $COMMANDS; do
    state=$WORK/$host.json
    rm -f "$state" "$state.lock"
    [ "$host" = classic ] && cp "$ROOT/tests/e2e/classic_host.json" "$state"
    seed=$OUT/seed-$host-$n
    printf "\\x$(printf %02x "$n")" >"$seed"
    printf "\\x$(printf %02x "$n")" >"$WORK/choice"
    QUARRIX_SIM_STATE=$state QXDRV_SIM_STATE=$WORK/driver.json QUARRIX_REPLY_FORWARD=$BUILD/bin/libquarrix.so \
      QUARRIX_REPLY_RECORD=$seed "$BUILD/fuzzreplies/fuzz_replies_replay" "$WORK/choice" 2>/dev/null
  done
done
