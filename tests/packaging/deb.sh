#!/usr/bin/env bash
# The Debian package: cpack -G DEB builds it; its dependencies name the libraries the program links and the
# packages it loads at run time (espeak-ng's voices, Qt's display plugins); it holds the installed files
# under /usr, its copyright file and changelog; and Debian's own check, lintian, finds no error and no warning.
#   deb.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
out=$(mktemp -d)
fail() { echo "FAIL $*"; echo "files kept in $out"; exit 1; }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$out/cpack.log" 2>&1 || { cat "$out/cpack.log"; fail "cpack -G DEB"; }
deb=$(ls "$out"/vokala_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for p in espeak-ng-data qt6-qpa-plugins libespeak-ng1 libopenal1 libspeechd2 libreadline8 libqt6widgets6 libqt6gui6 libqt6core6 libc6; do
  grep -Eq "(^|, )$p( |,|$)" <<<"$depends" || fail "the package depends on $p"
done
files=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in ./usr/bin/vokala ./usr/share/vokala/sounds.dat ./usr/share/vokala/czech.vbt \
  ./usr/share/applications/org.vokala.VokalaBasic.desktop ./usr/share/metainfo/org.vokala.VokalaBasic.metainfo.xml \
  ./usr/share/man/man6/vokala.6.gz ./usr/share/man/man1/vokala-bank.1.gz ./usr/share/doc/vokala/copyright \
  ./usr/share/doc/vokala/changelog.gz ./usr/share/doc/vokala/README.md.gz ./usr/share/vokala/examples/quiz.bas \
  ./usr/share/mime/packages/org.vokala.VokalaBasic.xml; do
  grep -qx -- "$f" <<<"$files" || fail "the package holds $f"
done
maintainer=$(dpkg-deb -f "$deb" Maintainer)
[[ "$maintainer" == "Vokala Basic developers <"*">" ]] || fail "the maintainer is the project ($maintainer)"
summary=$(dpkg-deb -f "$deb" Description | sed -n 1p) # sed reads it all: head would cut the pipe
[ "$summary" = "talking BASIC: your programs and a built-in game" ] || fail "the description says who it is for first ($summary)"
echo "ok   $(basename "$deb") builds, depends on what the program needs and holds its files, its language reference and examples under /usr"

# Every tag of severity warning or error fails (info and pedantic ones are advice); an override would need its
# reason beside it in the package.
lintian --fail-on error,warning --display-info --tag-display-limit 0 "$deb" >"$out/lintian.log" 2>&1 &&
  lintian_ok=1 || lintian_ok=0
cat "$out/lintian.log"
errors=$(grep -c '^E: ' "$out/lintian.log" || true)
warnings=$(grep -c '^W: ' "$out/lintian.log" || true)
[ "$lintian_ok" = 1 ] && [ "$errors" = 0 ] && [ "$warnings" = 0 ] ||
  fail "lintian: $errors errors, $warnings warnings"
echo "ok   lintian: 0 errors, 0 warnings"
rm -rf "$out"
