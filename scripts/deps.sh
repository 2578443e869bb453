#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need,
# only those that are missing. Works as root or through sudo.
set -euo pipefail

packages=(
  cmake g++ make pkg-config python3
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl1.2-dev libsdl-image1.2-dev libsdl-ttf2.0-dev fonts-dejavu-core libglu1-mesa-dev libgl1-mesa-dri libpng-dev
  libx11-dev xvfb xauth xdotool imagemagick
  libtinygltf-dev nlohmann-json3-dev libstb-dev
  # The simplified mesh drawn while the view moves.
  libmeshoptimizer-dev
  # The sanitized build's compiler and its sanitizer runtimes.
  clang libclang-rt-14-dev
  # A second renderer: the glTF conversions drawn by another program (tests/e2e/gltf_look.py).
  f3d
  # The overlay's font looked up where the packaged one is missing.
  libfontconfig-dev fontconfig
  # Pictures with no display: EGL on Mesa's surfaceless platform.
  libegl-dev libegl-mesa0
  # Installing and packaging, and the tools the packaging tests check the
  # installed files with (tests/packaging/).
  dpkg-dev lintian desktop-file-utils shared-mime-info libglib2.0-bin libxml2-utils man-db groff-base binutils
  bash-completion
)
# The glTF checks run on node (tools/gltf-check/). A node installed some other
# way, with its own npm, is kept: Debian's npm would conflict with it.
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  packages+=(nodejs npm)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
