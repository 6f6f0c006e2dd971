#!/usr/bin/env bash
# Installs the build into a temporary prefix, checks what a desktop and a packager look for
# (programs, game data, launcher, icons, metadata, man pages; the launcher and the metadata
# validate), then starts the installed game headless from / and checks it found its data
# beside itself. Usage: install_test.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" > /dev/null

fail() { echo "install test: $*" >&2; exit 1; }
app=games.quorbek.fight
for file in bin/quorbek bin/quorbek-ads share/quorbek-fight/scenes/build.json \
            share/applications/$app.desktop share/metainfo/$app.metainfo.xml \
            share/man/man6/quorbek.6 share/man/man1/quorbek-ads.1; do
  [ -e "$prefix/$file" ] || fail "$file is not installed"
done
for size in 16 24 32 48 64 128 256 512; do
  [ -f "$prefix/share/icons/hicolor/${size}x${size}/apps/$app.png" ] || fail "no ${size}x${size} icon"
done

desktop-file-validate "$prefix/share/applications/$app.desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/$app.metainfo.xml" > /dev/null ||
  fail "$(appstreamcli validate --no-net "$prefix/share/metainfo/$app.metainfo.xml")"
for page in man6/quorbek.6 man1/quorbek-ads.1; do
  warnings=$(MANWIDTH=80 man --warnings -l "$prefix/share/man/$page" 2>&1 > /dev/null)
  [ -z "$warnings" ] || fail "$page: $warnings"
done
grep -q "^Exec=quorbek$" "$prefix/share/applications/$app.desktop" || fail "the launcher does not start quorbek"

# From another folder, with nothing pointing at the source tree: the installed copy serves.
cd /
out=$(env -u QF_ASSETS "$prefix/bin/quorbek" --headless --offline --verbose --frames 120 \
      --data-dir "$prefix/data" 2>&1) || fail "the installed game did not run: $out"
grep -q "the game's data in $prefix/share/quorbek-fight" <<< "$out" || fail "not the installed data: $out"
! grep -q "\[error\]" <<< "$out" || fail "errors: $out"
[ "$("$prefix/bin/quorbek" --version)" = "$("$build/quorbek" --version)" ] || fail "the installed program tells another version"
echo "installed, validated and started from / in $prefix"
