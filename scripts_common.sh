# Shared by ravcli.sh and test.sh: install what is missing, configure, build.
# Build output goes to a log file, shown only when the build fails.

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

# rav_build DIR CMAKE-ARGS...: configure once, then build incrementally.
rav_build() {
  local dir=$1; shift
  local log=$dir.log
  mkdir -p "$dir"
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    cmake -S "$RAV_ROOT" -B "$dir" "$@" >"$log" 2>&1 || { cat "$log" >&2; return 1; }
  fi
  cmake --build "$dir" -j"$(nproc)" >"$log" 2>&1 || { cat "$log" >&2; return 1; }
}
