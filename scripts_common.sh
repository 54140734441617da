# Shared by ravcli.sh and test.sh: install what is missing, configure, build.
# Build output goes to a log file; a failed build shows its first errors.

rav_need_packages() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}" >&2
    if [ "$(id -u)" -ne 0 ]; then
      echo "missing packages and not root: ${missing[*]}" >&2
      return 1
    fi
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq >&2 && apt-get install -y -qq "${missing[@]}" >&2
  fi
}

RAV_PACKAGES=(g++-multilib cmake make flex bison nlohmann-json3-dev)

# rav_build WHAT DIR CMAKE-ARGS... [-- TARGETS...]: configure once, then build incrementally (every
# target, or those named). One line on standard error says what is built and where its log is; a
# failed step shows the log's first errors.
rav_build() {
  local what=$1 dir=$2; shift 2
  local log=$dir.log args=() targets=() t
  while [ $# -gt 0 ] && [ "$1" != -- ]; do args+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  for t in "$@"; do targets+=(--target "$t"); done
  echo "building $what in ${dir#"$RAV_ROOT"/} (log: ${log#"$RAV_ROOT"/})" >&2
  mkdir -p "$dir"
  : >"$log"
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    cmake -S "$RAV_ROOT" -B "$dir" "${args[@]}" >>"$log" 2>&1 || { rav_build_failed "$log"; return 1; }
  fi
  # A stamp made before the build: a source changed while it runs is newer than the stamp.
  : >"$dir/.rav-building"
  cmake --build "$dir" $(rav_build_jobs) "${targets[@]}" >>"$log" 2>&1 || { rav_build_failed "$log"; return 1; }
  mv -f "$dir/.rav-building" "$dir/.rav-built"
}

# The parallel build takes every core unless CMAKE_BUILD_PARALLEL_LEVEL says otherwise (cmake --build
# reads it when no -j is given).
rav_build_jobs() {
  [ -n "$CMAKE_BUILD_PARALLEL_LEVEL" ] || echo -j"$(nproc)"
}

# rav_jobs VARIABLE: the value of VARIABLE when set, else the number of cores.
rav_jobs() {
  local n=${!1}
  echo "${n:-$(nproc)}"
}

# rav_up_to_date DIR FILE: whether DIR holds FILE from a complete build of rav_build and no source of
# the program (a file the build reads, or a folder a file was added to or removed from) changed since.
# The tests, the fuzz targets and the tools are not part of that build.
rav_up_to_date() {
  local dir=$1 file=$2 stamp=$1/.rav-built changed
  [ -f "$stamp" ] && [ -f "$file" ] || return 1
  changed=$(cd "$RAV_ROOT" && find . -mindepth 1 \( -path ./build -o -path ./.git -o -path ./tests -o -path ./fuzz \
    -o -path ./bench -o -path ./.ci -o -path ./docs \) -prune -o -newer "$stamp" \( -type d -o -name '*.cpp' \
    -o -name '*.h' -o -name '*.hpp' -o -name '*.c' -o -name '*.l' -o -name '*.y' -o -name '*.def' \
    -o -name '*.cmake' -o -name CMakeLists.txt \) -print -quit)
  [ -z "$changed" ]
}

# rav_build_failed LOG: the first error of a failed configure or build with the lines around it
# (the log's end when no line reads as an error), then where the whole log is.
rav_build_failed() {
  local log=$1 first
  first=$(grep -n -m 1 -E 'error:|CMake Error|undefined reference|Error [0-9]+|No such file' "$log" | cut -d: -f1)
  echo "build failed; its first errors:" >&2
  if [ -n "$first" ]; then
    sed -n "$((first > 3 ? first - 3 : 1)),$((first + 26))p" "$log" >&2
  else
    tail -n 30 "$log" >&2
  fi
  echo "the whole log: $log" >&2
}
