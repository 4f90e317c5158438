#!/usr/bin/env bash
# Installs what building, running and testing Tolvin needs on Debian 12, when it is missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libsdl2-dev libxmp-dev libpng-dev libfreetype-dev
  libgtest-dev libbenchmark-dev
  fonts-dejavu-core fonts-league-spartan fonts-bebas-neue
  xvfb xauth xdotool x11-apps tmux sox imagemagick ffmpeg
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
