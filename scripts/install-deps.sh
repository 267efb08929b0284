#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; does nothing when all are present.
# "install-deps.sh fuzz" also installs clang and libFuzzer for `make fuzz`;
# "install-deps.sh bench" also installs NumPy, the peer that `make bench` times the whole-list screens against.
# Xvfb and openbox are a virtual display with a window manager: the tests of where framed windows open run on them,
# and xdotool types real keys there for the tests of where the keyboard's keys go.
set -euo pipefail
pkgs=(
  build-essential cmake ninja-build pkg-config ccache lld
  qt6-base-dev qt6-base-dev-tools libgl-dev
  qt6-translations-l10n
  libcurl4-openssl-dev
  liblhasa-dev lhasa
  libtbb-dev
  qtkeychain-qt6-dev
  python3-pyftpdlib python3-openssl openssl
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-ipafont-gothic fonts-ipafont-mincho fonts-noto-color-emoji
  xvfb openbox xdotool
)
# libclang-rt-dev is the runtime (libFuzzer among it) of the distribution's own clang, whatever its version.
if [ "${1:-}" = fuzz ]; then pkgs+=(clang libclang-rt-dev); fi
if [ "${1:-}" = bench ]; then pkgs+=(python3-numpy); fi
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
