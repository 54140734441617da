#!/bin/bash
# Builds the release configuration and runs ravcli on the simulated host.
set -e
RAV_ROOT=$(cd "$(dirname "$0")" && pwd)
. "$RAV_ROOT/scripts_common.sh"
rav_need_packages "${RAV_PACKAGES[@]}"
rav_build "the release configuration" "$RAV_ROOT/build/release" -DCMAKE_BUILD_TYPE=Release
exec "$RAV_ROOT/build/release/bin/ravcli" "$@"
