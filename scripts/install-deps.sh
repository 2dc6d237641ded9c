#!/usr/bin/env bash
# Installs the Debian packages of .ci/packages.txt and extracts the few
# reference tables we need from psychtoolbox-3-common (which unpacks to
# 650 MB if installed whole) into a cache folder outside the clone.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cache="${OV_CACHE_DIR:-$HOME/.cache/lumf-viewer}"
mkdir -p "$cache"

SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi

mapfile -t pkgs < <(grep -v '^\s*#' "$here/.ci/packages.txt" | awk 'NF {print $1}')
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# CIE tables at 1 nm, the CIE 2006 observers and their lens and macular
# tables, the Munsell renotation data and the 24-patch target's reflectances.
# The marker carries a hash of the file list, so a cache extracted for another
# list is extracted again.
ptb_files=(
  '*PsychColorimetricData/PsychColorimetricMatFiles/T_xyz1931.mat'
  '*PsychColorimetricData/PsychColorimetricMatFiles/T_xyz1964.mat'
  '*PsychColorimetricData/PsychColorimetricMatFiles/T_xyzCIEPhys2.mat'
  '*PsychColorimetricData/PsychColorimetricMatFiles/T_xyzCIEPhys10.mat'
  '*PsychColorimetricData/PsychColorimetricMatFiles/T_cones_ss2.mat'
  '*PsychColorimetricData/PsychColorimetricMatFiles/T_cones_ss10.mat'
  '*PsychColorimetricData/PsychColorimetricMatFiles/T_log10coneabsorbance_ss.mat'
  '*PsychColorimetricData/PsychColorimetricMatFiles/den_mac_bone.mat'
  '*PsychColorimetricData/PsychColorimetricMatFiles/den_lens_cie_1.mat'
  '*PsychColorimetricData/PsychColorimetricMatFiles/den_lens_cie_2.mat'
  '*PsychColorimetricData/PsychColorimetricMatFiles/sur_macbeth.mat'
  '*PsychColorimetric/PsychMunsell/RITAllMunsellData.txt'
)
ptb="$cache/psychtoolbox"
ptb_marker="$ptb/.complete-$(printf '%s\n' "${ptb_files[@]}" | sha256sum | cut -c1-16)"
if [ ! -f "$ptb_marker" ]; then
  tmp="$(mktemp -d)"
  (cd "$tmp" && apt-get download psychtoolbox-3-common >/dev/null)
  deb="$(ls "$tmp"/psychtoolbox-3-common_*.deb)"
  mkdir -p "$ptb"
  dpkg-deb --fsys-tarfile "$deb" | tar -x -C "$ptb" --wildcards "${ptb_files[@]}"
  rm -rf "$tmp"
  rm -f "$ptb"/.complete*
  touch "$ptb_marker"
fi
echo "dependencies ready; reference data in $ptb"

# The centroid colours of the colour-name table: slib's colour dictionary,
# extracted with the package's copyright file, whose permission notice the
# dictionary asks to keep with it.
slib="$cache/slib"
slib_marker="$slib/.complete-1"
if [ ! -f "$slib_marker" ]; then
  tmp="$(mktemp -d)"
  (cd "$tmp" && apt-get download slib >/dev/null)
  deb="$(ls "$tmp"/slib_*.deb)"
  mkdir -p "$slib"
  dpkg-deb --fsys-tarfile "$deb" | tar -x -C "$slib" --wildcards \
    '*usr/share/slib/nbs-iscc.txt' '*usr/share/doc/slib/copyright'
  rm -rf "$tmp"
  rm -f "$slib"/.complete*
  touch "$slib_marker"
fi
echo "slib colour dictionary ready in $slib"
