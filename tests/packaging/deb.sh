#!/usr/bin/env bash
# The Debian package: cpack -G DEB builds it; its dependencies name the libraries the program links and the
# packages it loads at run time (espeak-ng's voices, Qt's display plugins); it holds the installed files
# under /usr.
#   deb.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
out=$(mktemp -d)
fail() { echo "FAIL $*"; echo "files kept in $out"; exit 1; }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$out/cpack.log" 2>&1 || { cat "$out/cpack.log"; fail "cpack -G DEB"; }
deb=$(ls "$out"/vokala_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for p in espeak-ng-data qt6-qpa-plugins libespeak-ng1 libopenal1 libspeechd2 libqt6widgets6 libqt6gui6 libqt6core6 libc6; do
  grep -Eq "(^|, )$p( |,|$)" <<<"$depends" || fail "the package depends on $p"
done
files=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in ./usr/bin/vokala ./usr/share/vokala/sounds.dat ./usr/share/vokala/czech.vbt \
  ./usr/share/applications/org.vokala.VokalaBasic.desktop ./usr/share/metainfo/org.vokala.VokalaBasic.metainfo.xml \
  ./usr/share/man/man6/vokala.6; do
  grep -qx -- "$f" <<<"$files" || fail "the package holds $f"
done
echo "ok   $(basename "$deb") builds, depends on what the program needs and holds its files under /usr"
rm -rf "$out"
