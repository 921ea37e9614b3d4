#!/usr/bin/env bash
# CI step for the Debian package: builds it (scripts/package.sh), checks it with lintian,
# installs it with apt-get so that its dependencies resolve, runs the installed programs as an
# unprivileged user (nobody) with a fresh home, validates the installed desktop entry, metainfo,
# icons and manual pages, then removes the package and checks that nothing of it is left.
# A trap removes the package whatever happens. Runs as root; .ci/run bounds its time.
# Usage: scripts/check-package.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build-package}

if [ "$(id -u)" -ne 0 ]; then
  echo "check-package.sh: must run as root (it installs and removes the package)" >&2
  exit 1
fi
if dpkg-query -W -f='${Status}' kaldo 2>/dev/null | grep -q "ok installed"; then
  echo "check-package.sh: kaldo is installed already; remove it first (apt-get purge kaldo)" >&2
  exit 1
fi
source "$root/scripts/packages.sh"
EnsurePackages lintian desktop-file-utils appstream shared-mime-info man-db file util-linux

step() { echo "== $*"; }
fail() {
  echo "check-package.sh: $*" >&2
  exit 1
}

step "build the package"
deb=$("$root/scripts/package.sh" "$build" | tail -n 1)
version=$(dpkg-deb --field "$deb" Version)
echo "$deb (version $version)"

step "lintian (errors fail, other tags are listed)"
if ! lintian --fail-on error --tag-display-limit 0 "$deb"; then fail "lintian reports errors"; fi

work=$(mktemp -d)
chmod 711 "$work"  # nobody reaches its home inside
touch "$work/start"  # files older than this are not the programs' doing
home=$work/home
apt_get() { DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 -y -qq "$@"; }
remove_package() {
  # A time limit may have cut dpkg short (in a trigger, say); finish its work before removing.
  dpkg --configure -a >/dev/null 2>&1 || true
  apt_get purge kaldo >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap remove_package EXIT
trap 'exit 143' TERM INT HUP  # so that the trap above runs when the time limit ends the step

step "install with apt-get"
(cd "$(dirname "$deb")" && apt_get install "./$(basename "$deb")")
dpkg-query -L kaldo | sort >"$work/files"

# The programs run as nobody in an empty environment: a fresh home, a runtime folder of its own,
# no display.
mkdir -p "$home/run"
chmod 700 "$home/run"
chown -R nobody:nogroup "$home"
as_nobody() {
  (cd "$home" && exec setpriv --reuid=nobody --regid=nogroup --clear-groups \
    env -i HOME="$home" XDG_RUNTIME_DIR="$home/run" PATH=/usr/bin:/bin LANG=C.UTF-8 "$@")
}

step "kaldo-cli --version, kaldo --version, kaldo --help"
[ "$(as_nobody kaldo-cli --version | head -n 1)" = "kaldo-cli $version" ] || fail "kaldo-cli --version"
[ "$(as_nobody kaldo --version | head -n 1)" = "kaldo $version" ] || fail "kaldo --version"
help=$(as_nobody kaldo --help)
[[ $help == "Использование: kaldo "* ]] || fail "kaldo --help"

step "kaldo-cli run /usr/share/kaldo/examples/bank.ALF --takts 20"
as_nobody kaldo-cli run /usr/share/kaldo/examples/bank.ALF --takts 20 --trace "$home/bank.jsonl"
[ "$(tail -n 1 "$home/bank.jsonl")" = '{"type":"end","end":"completed","takt":20}' ] || fail "bank run did not complete"
as_nobody kaldo-cli run /usr/share/kaldo/examples/attributes.ALF --takts 20 \
  --settings /usr/share/kaldo/examples/attributes.ini >/dev/null
[ -s "$home/.config/kaldo/attributesstat.txt" ] || fail "statistics file not in ~/.config/kaldo"

step "kaldo-cli export of a picture, with no display"
as_nobody kaldo-cli export /usr/share/kaldo/examples/bank.ALF "$home/bank.png" --scale 2
[ "$(head -c 8 "$home/bank.png" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || fail "bank.png is no PNG"
as_nobody kaldo-cli export /usr/share/kaldo/examples/bank.ALF "$home/bank.svg"
grep -q "<svg" "$home/bank.svg" || fail "bank.svg is no SVG"

step "kaldo starts (offscreen) without registering a second desktop entry"
as_nobody env QT_QPA_PLATFORM=offscreen kaldo /usr/share/kaldo/examples/bank.ALF &
program=$!
for _ in $(seq 50); do
  compgen -G "$home/run/kaldo-*.lock" >/dev/null && break
  sleep 0.2
done
compgen -G "$home/run/kaldo-*.lock" >/dev/null || fail "no single-instance lock in XDG_RUNTIME_DIR"
sleep 1
kill -0 "$program" 2>/dev/null || fail "kaldo ended at start-up"
kill "$program"
wait "$program" || true
[ ! -e "$home/.local/share/applications/kaldo.desktop" ] || fail "a per-user desktop entry was written"
[ ! -e "$home/.local/share/mime/packages/kaldo.xml" ] || fail "a per-user MIME package was written"

step "nothing written outside the home folder"
written=$(find /usr /tmp /var/tmp -xdev -user nobody -newer "$work/start" 2>/dev/null | grep -v "^$work" || true)
[ -z "$written" ] || fail "files written by the programs outside their home: $written"

step "desktop entry, metainfo, MIME type, icons, manual pages"
desktop-file-validate /usr/share/applications/kaldo.desktop
appstreamcli validate --no-net /usr/share/metainfo/org.kaldo.kaldo.metainfo.xml
[ -f /usr/share/mime/application/x-kaldo-model.xml ] || fail "MIME database not updated"
grep -q "^application/x-kaldo-model=.*kaldo.desktop" /usr/share/applications/mimeinfo.cache ||
  fail "desktop database does not list kaldo.desktop for .alf"
for size in 16 32 48 64 128 256; do
  for icon in apps/kaldo mimetypes/application-x-kaldo-model; do
    png=/usr/share/icons/hicolor/${size}x${size}/$icon.png
    file "$png" | grep -q "PNG image data, $size x $size," || fail "icon $png missing or not $size px"
  done
done
[ -f /usr/share/icons/hicolor/scalable/apps/kaldo.svg ] || fail "scalable icon missing"
[ -f /usr/share/icons/hicolor/scalable/mimetypes/application-x-kaldo-model.svg ] || fail "scalable MIME icon missing"
for page in kaldo kaldo-cli; do
  [ "$(man -w "$page")" = "/usr/share/man/man1/$page.1.gz" ] || fail "man $page not found"
  shown=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -P cat "$page" 2>/dev/null)
  [[ $shown == *ИМЯ*"$page"* ]] || fail "man $page does not show"
done

step "remove the package"
apt_get purge kaldo >/dev/null
if dpkg-query -W -f='${Status}' kaldo 2>/dev/null | grep -q "ok installed"; then fail "still installed"; fi
left=""
while read -r path; do
  # Folders shared with other packages (/usr/share/icons/hicolor/...) stay.
  if [ ! -d "$path" ] && [ -e "$path" ]; then left+=" $path"; fi
done <"$work/files"
for path in /usr/share/kaldo /usr/share/doc/kaldo /usr/share/mime/application/x-kaldo-model.xml; do
  if [ -e "$path" ]; then left+=" $path"; fi
done
if grep -q "kaldo.desktop" /usr/share/applications/mimeinfo.cache 2>/dev/null; then
  left+=" (the entry in mimeinfo.cache)"
fi
[ -z "$left" ] || fail "left after removal:$left"
echo "package check passed: $deb"
