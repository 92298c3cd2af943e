#!/usr/bin/env bash
# The Debian package made by CPack from the install rules: its control fields and the
# places of its files.
# Usage: package_fields.sh BUILD_DIR
set -u
build=$1
command -v dpkg-deb >/dev/null || { echo "dpkg-deb is not installed"; exit 77; }
command -v cpack >/dev/null || { echo "cpack is not installed"; exit 77; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.txt" 2>&1) || { cat "$out/cpack.txt"; exit 1; }
deb=$(ls "$out"/velmoro_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || { echo "FAILED: no velmoro_*.deb"; cat "$out/cpack.txt"; exit 1; }
failures=0
fail() { echo "FAILED: $1"; failures=$((failures + 1)); }
field() { dpkg-deb -f "$deb" "$1"; }

[ "$(field Package)" = velmoro ] || fail "Package: $(field Package)"
[ -n "$(field Version)" ] || fail "a Version"
depends=",$(field Depends | tr -d ' '),"
for package in zip unzip arj lhasa p7zip-full libarchive-tools bzip2 xz-utils nomarch arc unar clamav clamdscan zlib1g; do
  # Each named, with or without a version.
  grep -Eq ",$package(\(|,)" <<<"$depends" || fail "Depends names $package: $(field Depends)"
done
grep -q clamav-daemon <<<"$(field Recommends)" || fail "Recommends clamav-daemon: $(field Recommends)"

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for path in ./usr/bin/velmoro ./usr/bin/velsetup ./usr/bin/velswap ./usr/bin/velcheck ./usr/lib/velmoro/tools/pkunzip.exe \
    ./usr/lib/velmoro/tools/scan.exe ./usr/lib/velmoro/tools/velmoro-adapters ./etc/velmoro/adapters.ini \
    ./usr/share/doc/velmoro/examples/REJECT.DAT ./usr/share/doc/velmoro/examples/logrotate.velmoro \
    ./usr/share/doc/velmoro/copyright ./usr/share/doc/velmoro/changelog.gz ./usr/share/man/man1/velmoro.1.gz \
    ./usr/share/doc/velmoro/README.md ./usr/share/doc/velmoro/doc/operator.md ./usr/share/doc/velmoro/doc/adapters.md \
    ./usr/share/man/man7/velmoro-adapters.7.gz; do
  grep -qx "$path" <<<"$contents" || fail "the package holds $path"
done
[ "$(dpkg-deb -I "$deb" conffiles)" = /etc/velmoro/adapters.ini ] || fail "the settings file is the one conffile"
# The adapters are one stripped program; seventeen copies of it made 20 MB.
[ "$(dpkg-deb -c "$deb" | grep -c ' ./usr/lib/velmoro/tools/[a-z]*\.exe -> velmoro-adapters$')" = 17 ] ||
  fail "seventeen DOS names leading to velmoro-adapters"
# Installed-Size counts the one program once, not once for each link to it.
[ "$(field Installed-Size)" -lt 5000 ] || fail "Installed-Size under 5000 KiB: $(field Installed-Size)"
grep -q "velcheck" <<<"$(field Description)" || fail "the description names velcheck"
# lintian, where installed, finds no error and no warning.
if command -v lintian >/dev/null; then
  findings=$(lintian -E --pedantic "$deb" 2>&1 | grep -E '^(E|W):')
  [ -z "$findings" ] || fail "lintian: $findings"
fi
grep -q "^./usr/bin/velmoro_tests" <<<"$contents" && fail "no test programs in the package"
# The packed velmoro is built without the test suite's switch, which the build's own reads.
dpkg-deb -x "$deb" "$out/root"
switch=VELMORO_TEST_NO_PAUSES
if grep -q "$switch" "$build/velmoro"; then
  grep -q "$switch" "$out/root/usr/bin/velmoro" && fail "the packed velmoro reads no test switch"
fi
[ "$failures" = 0 ] || exit 1
echo "package $(basename "$deb"): all checks passed"
