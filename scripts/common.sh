# Shared by the scripts: where things are and how packages get installed.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${ZENTOR_BUILD_DIR:-$ROOT/build}"
SAN_BUILD_DIR="${ZENTOR_SAN_BUILD_DIR:-$ROOT/build-san}"
# How many compiles and tests run at once: half the cores, at least two. On the shared 8-core
# machines this project is built on, 8 compiles at once finished no sooner than 4 to 6 did, while
# each took up to twice the CPU time (docs/performance.md, "Compiles at once"). ZENTOR_JOBS
# overrides it, for example with the number of cores on a machine of one's own.
cores="$(nproc 2>/dev/null || echo 2)"
JOBS="${ZENTOR_JOBS:-$(( cores / 2 > 2 ? cores / 2 : 2 ))}"
# The tests that follow the simulator's clock mostly wait on it: one end-to-end program keeps about
# an eighth of a core busy. Twice as many of them run at once as there are cores (at least four);
# ZENTOR_REALTIME_JOBS overrides it.
REALTIME_JOBS="${ZENTOR_REALTIME_JOBS:-$(( cores * 2 > 4 ? cores * 2 : 4 ))}"

# ccache shares its cache between clones of the repository in other folders (CI uses a fresh clone).
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$ROOT}"
export CCACHE_NOHASHDIR=1
# Every clone's precompiled headers are large; a cache of the default size evicts them between
# builds and the build compiles from cold.
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-20G}"
# Every target compiles with the one precompiled header of Qt; ccache caches such compiles only
# when told which of the header's differences it may overlook.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros}"

# Debian packages the build, the tests and the simulator need. Keep docs/architecture.md in step.
PACKAGES=(
  g++ cmake ninja-build ccache pkg-config git mold
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6opengl6-dev libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-dev libcpp-httplib-dev libgif-dev
  qt6-webengine-dev
  fonts-crosextra-carlito fonts-wine
  qt6-qpa-plugins xvfb openbox
)

as_root() {
  if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}

install_missing_packages() {
  local missing=()
  local p
  for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  if [ "${#missing[@]}" -gt 0 ]; then
    echo "setup: installing ${missing[*]}"
    as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

configure_and_build() {
  local dir="$1"; shift
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$ROOT" -B "$dir" -G Ninja "$@"
  else
    cmake "$dir" "$@" >/dev/null
  fi
  cmake --build "$dir" -j "$JOBS"
}
