#!/usr/bin/env bash
# Installs every Debian package the application, its tests and benchmarks need.
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build pkg-config clang libclang-rt-14-dev libomp-dev lld
  qtbase5-dev libqt5opengl5-dev libqt5webkit5-dev qttools5-dev qttools5-dev-tools
  libqglviewer-dev-qt5
  libpolyclipping-dev
  libcgal-dev libgmp-dev libmpfr-dev libboost-dev
  libopenmesh-dev
  libqcustomplot-dev
  libxml2-dev libminizip-dev zlib1g-dev
  libsnmp-dev snmpd snmp
  libusb-1.0-0-dev
  libgl-dev libopengl-dev libglu1-mesa-dev libgl1-mesa-dri xvfb xauth libxcb1-dev libxcb-xinput-dev libxcb-xtest0-dev
  openbox x11-xkb-utils
  libgtest-dev libgmock-dev libbenchmark-dev
  locales
  fonts-noto-cjk fonts-liberation fontconfig
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

# Font caches stand before any test runs: a program started under a cap on
# its address space that finds a folder uncached writes an empty cache for it.
if command -v fc-cache >/dev/null 2>&1; then
  $SUDO fc-cache >/dev/null 2>&1 || true
fi

# A comma-decimal locale for the locale test.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf8$'; then
  $SUDO sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
  grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  $SUDO locale-gen
fi
