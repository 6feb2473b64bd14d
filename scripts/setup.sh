#!/usr/bin/env bash
# Installs what building, running and testing need (Debian 12, as root), and configures and builds.
# Quick when everything is already there.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-qpa-plugins qt6-wayland libgl-dev fonts-dejavu-core libicu-dev
  libespeak-ng-dev espeak-ng-data
  libspeechd-dev speech-dispatcher speech-dispatcher-espeak-ng
  libopenal-dev
  libreadline-dev
  libgtest-dev libgmock-dev
  clang-14 libclang-rt-14-dev clang-format
  pulseaudio pulseaudio-utils xvfb xauth locales
  xdotool dbus dbus-x11 at-spi2-core python3-pyatspi python3-gi gir1.2-atspi-2.0
  desktop-file-utils appstream man-db dpkg-dev lintian
  orca openbox x11-xserver-utils tmux
  yabasic lua5.4 python3-pcbasic
  brltty libbrlapi-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    echo "Some packages are missing (${missing[*]}); run this as root so that they can be installed." >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# A locale whose decimal point is a comma, for the test that numbers ignore the locale.
if ! locale -a 2>/dev/null | grep -qi '^cs_CZ\.utf-\?8$'; then
  if [ "$(id -u)" -eq 0 ]; then localedef -i cs_CZ -f UTF-8 cs_CZ.UTF-8 || true; fi
fi

BUILD_DIR=${BUILD_DIR:-build}
# A compiler cache, when this machine has one, serves builds of several work trees of the same sources.
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S . -B "$BUILD_DIR" -G Ninja "${launcher[@]}" -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} "$@" >/dev/null
# TARGETS: what to build (everything unless the caller names targets).
ninja -C "$BUILD_DIR" -j"$(nproc)" ${TARGETS:-}
