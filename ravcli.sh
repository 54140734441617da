#!/bin/bash
# Builds the release configuration when a source changed, then runs ravcli on the simulated host.
set -e
RAV_ROOT=$(cd "$(dirname "$0")" && pwd)
. "$RAV_ROOT/scripts_common.sh"
if ! rav_up_to_date "$RAV_ROOT/build/release" "$RAV_ROOT/build/release/bin/ravcli"; then
  rav_need_packages "${RAV_PACKAGES[@]}"
  rav_build "the release configuration" "$RAV_ROOT/build/release" -DCMAKE_BUILD_TYPE=Release
fi
exec "$RAV_ROOT/build/release/bin/ravcli" "$@"
