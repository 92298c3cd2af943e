#!/usr/bin/env bash
# The Debian package on this machine: installed with dpkg, its settings conffile edited,
# a second build with a higher version installed over it (the edit must survive), then
# purged (nothing of /etc/velmoro may remain). It needs root and leaves the machine as it
# found it; it is skipped where velmoro is installed already.
# Usage: package_install.sh BUILD_DIR
set -u
build=$1
[ "$(id -u)" = 0 ] || { echo "not root"; exit 77; }
for tool in dpkg dpkg-deb cpack zip; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 77; }
done
dpkg-query -W -f '${Status}' velmoro 2>/dev/null | grep -q installed && { echo "velmoro is installed here"; exit 77; }
[ -e /etc/velmoro ] && { echo "/etc/velmoro exists here"; exit 77; }
for package in zip unzip arj lhasa nomarch arc unar clamav clamdscan; do
  dpkg -s "$package" >/dev/null 2>&1 || { echo "$package, which the package depends on, is not installed"; exit 77; }
done
scratch=$(mktemp -d)
cleanup() {
  dpkg-query -W -f '${Status}' velmoro 2>/dev/null | grep -q installed && dpkg --purge velmoro >/dev/null 2>&1
  rm -rf "$scratch"
}
trap cleanup EXIT
failures=0
fail() { echo "FAILED: $1"; failures=$((failures + 1)); }
settings=/etc/velmoro/adapters.ini
tools=/usr/lib/velmoro/tools

(cd "$build" && cpack -G DEB -B "$scratch/first" >"$scratch/cpack.txt" 2>&1) || { cat "$scratch/cpack.txt"; exit 1; }
first=$(ls "$scratch"/first/velmoro_*.deb | head -1)
# The second build: the same files under a higher version.
version=$(dpkg-deb -f "$first" Version)
dpkg-deb -R "$first" "$scratch/tree"
sed -i "s/^Version: .*/Version: $version+1/" "$scratch/tree/DEBIAN/control"
second=$scratch/second.deb
dpkg-deb -b "$scratch/tree" "$second" >/dev/null || exit 1

dpkg -i "$first" </dev/null >"$scratch/dpkg.txt" 2>&1 || { cat "$scratch/dpkg.txt"; exit 1; }
[ -f "$settings" ] || fail "$settings installed"
dpkg-query -W -f '${Conffiles}' velmoro | grep -q "$settings" || fail "$settings is a conffile"
echo "installed: $(du -sk --apparent-size $(dpkg -L velmoro | while read -r f; do [ -f "$f" ] && [ ! -L "$f" ] && echo "$f"; done) | awk '{s += $1} END {print s}') KB"

# An installed adapter, run where no board settings are, reads the system's file.
mkdir "$scratch/board"
printf 'one line\n' >"$scratch/board/README.TXT"
(cd "$scratch/board" && zip -q GOOD.ZIP README.TXT)
run_pkunzip() { (cd "$scratch/board" && env -u VELMORO_BOARD_DIR "$tools/pkunzip.exe" -t GOOD.ZIP >/dev/null 2>&1; echo $?); }
[ "$(run_pkunzip)" = 0 ] || fail "the installed pkunzip.exe passes a sound ZIP: $(run_pkunzip)"
# The sysop's edit: a byte limit under the member's size, so no test can be made.
printf 'max_bytes = 4\n' >>"$settings"
[ "$(run_pkunzip)" = 120 ] || fail "the edited $settings is in force: $(run_pkunzip)"

dpkg -i "$second" </dev/null >"$scratch/dpkg.txt" 2>&1 || { cat "$scratch/dpkg.txt"; exit 1; }
[ "$(dpkg-query -W -f '${Version}' velmoro)" = "$version+1" ] || fail "the second build installed over the first"
grep -qx 'max_bytes = 4' "$settings" || fail "the edit survives the upgrade"
[ "$(run_pkunzip)" = 120 ] || fail "the edit is still in force after the upgrade: $(run_pkunzip)"

dpkg --purge velmoro </dev/null >"$scratch/dpkg.txt" 2>&1 || { cat "$scratch/dpkg.txt"; exit 1; }
[ ! -e /etc/velmoro ] || fail "purge removes /etc/velmoro: $(ls -la /etc/velmoro)"
[ ! -e /usr/lib/velmoro ] || fail "purge removes /usr/lib/velmoro"
[ "$failures" = 0 ] || exit 1
echo "package installed, upgraded with the sysop's settings kept, and purged: all checks passed"
