#!/usr/bin/env bash
# Installs the Debian packages that building, testing and the sample board need, when they
# are missing. Safe to run again.
set -eu
packages=(g++ cmake make libgtest-dev tmux zip unzip arj lhasa nomarch arc unar libgif-dev zlib1g-dev libbz2-dev liblzma-dev bzip2 xz-utils
  clamav clamav-daemon clamdscan bubblewrap p7zip-full libarchive-tools python3 strace libdsk-utils clang libclang-rt-14-dev lintian
  mandoc)
missing=()
for package in "${packages[@]}"; do
  dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
