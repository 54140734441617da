#!/bin/bash
# Builds the test configuration (AddressSanitizer with leak detection, UBSan) and runs every test.
set -e
RAV_ROOT=$(cd "$(dirname "$0")" && pwd)
. "$RAV_ROOT/scripts_common.sh"
rav_need_packages "${RAV_PACKAGES[@]}" googletest python3 clang-format lld
# The tree keeps one format (.clang-format); a file off it fails the run. Files are checked side by side.
(cd "$RAV_ROOT" && git ls-files -z '*.cpp' '*.h' | xargs -0 -P "$(rav_jobs CMAKE_BUILD_PARALLEL_LEVEL)" -n 40 clang-format --dry-run -Werror) ||
  { echo "format check failed: run clang-format -i on the files above" >&2; exit 1; }
# The test binaries are large (sanitizers, debug information): lld links them several times faster,
# and executables at a fixed address start without relocating their data, a cost every test run pays.
RAV_LINK=-fuse-ld=lld
rav_build "the test configuration" "$RAV_ROOT/build/test" -DCMAKE_BUILD_TYPE=Debug -DRAV_SANITIZE=ON -DRAV_TESTS=ON \
  -DCMAKE_EXE_LINKER_FLAGS="$RAV_LINK -no-pie" -DCMAKE_SHARED_LINKER_FLAGS=$RAV_LINK -DCMAKE_MODULE_LINKER_FLAGS=$RAV_LINK
cd "$RAV_ROOT/build/test"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:malloc_context_size=10
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest -j"$(rav_jobs CTEST_PARALLEL_LEVEL)" --output-on-failure --timeout 300
