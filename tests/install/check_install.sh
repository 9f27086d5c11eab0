#!/usr/bin/env bash
# The editor as a user installs it: the Debian package is built, unpacked into a fresh prefix
# with dpkg -x, and the installed program is run from there: --version, --help and the help
# document it finds; the desktop entry, the AppStream file, the manual page, the file types
# and the icons are checked with the desktop's own tools; and under Xvfb, xdg-open of a
# corpus program starts the installed editor on it. Exit 77 when a tool is missing.
# Usage: check_install.sh BUILD_DIR SOURCE_DIR   (VANTOR_E2E_SHOTS=DIR keeps a screenshot)
set -euo pipefail
build=$(realpath "$1")
source=$(realpath "$2")
for tool in cpack dpkg dpkg-deb strings desktop-file-validate update-desktop-database appstreamcli \
            man update-mime-database xdg-open mimetype xvfb-run xdotool identify import; do
  command -v "$tool" >/dev/null || { echo "needs $tool"; exit 77; }
done

work=$(mktemp -d /tmp/vantor-install-XXXXXX) # short paths whatever $TMPDIR is
work=$(realpath "$work")
editor_pid=""
cleanup() {
  [ -n "$editor_pid" ] && kill "$editor_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

echo "== the package"
(cd "$build" && cpack -G DEB -B "$work/pkg" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/pkg/vantor_*_*.deb)
echo "$(basename "$deb"): $(dpkg-deb -f "$deb" Depends)"
[ "$(dpkg-deb -f "$deb" Package)" = vantor ] || fail "package name"
for dep in libqt6widgets6 libqt6gui6 libqt6core6 qt6-qpa-plugins; do
  dpkg-deb -f "$deb" Depends | grep -q "$dep" || fail "no dependency on $dep"
done
dpkg -x "$deb" "$work/root"
prefix="$work/root/usr"
# cmake --install puts the same files in place.
cmake --install "$build" --prefix "$work/plain" >/dev/null
diff <(cd "$work/root/usr" && find . | sort) <(cd "$work/plain" && find . | sort) ||
  fail "the package and cmake --install install different files"

echo "== the installed program"
home="$work/home"
# Work files of its own too: a journal another editor left in /tmp/vantor-UID would ask.
mkdir -p "$home" "$work/runtime" "$work/tmp"
chmod 700 "$work/runtime"
run() {
  (cd "$home" && env -i PATH="$prefix/bin:/usr/bin:/bin" HOME="$home" VANTOR_HOME="$home" \
     TMPDIR="$work/tmp" XDG_RUNTIME_DIR="$work/runtime" "$@")
}
version=$(run "$prefix/bin/vantor" --version)
[ "$version" = "Vantor NC Editor Ver 2.14" ] || fail "--version says '$version'"
run "$prefix/bin/vantor" --help >"$work/help.txt" || fail "--help ends with $?"
grep -q '^Usage: vantor' "$work/help.txt" || fail "--help prints no usage"
help_doc=$(sed -n 's/^Help document: //p' "$work/help.txt")
[ "$help_doc" = "$prefix/share/vantor/vantor-help.html" ] ||
  fail "the help document found is '$help_doc', not the installed one"
grep -qi '<html' "$help_doc" || fail "the installed help document is not a help page"
grep -q "^Sample programs and colour table: $prefix/share/vantor/examples" "$work/help.txt" ||
  fail "the installed samples are not found"
[ -f "$prefix/share/vantor/examples/VTED.INI" ] || fail "no sample colour table"
if strings "$prefix/bin/vantor" | grep -qF "$source"; then
  fail "the installed program names the source tree"
fi
run "$prefix/bin/vantor" --bogus 2>/dev/null && fail "a bad option ends with 0"
echo "ok: --version, --help, help document $help_doc"

echo "== the desktop's checks"
desktop="$prefix/share/applications/vantor.desktop"
desktop-file-validate "$desktop" >"$work/desktop.log" 2>&1 || { cat "$work/desktop.log"; fail "desktop-file-validate"; }
grep -E 'error|warning' "$work/desktop.log" && fail "desktop-file-validate warns"
grep -q '^Exec=vantor %f$' "$desktop" || fail "Exec line"
appstreamcli validate --no-net "$prefix/share/metainfo/org.vantor.nceditor.metainfo.xml" ||
  fail "appstreamcli validate"
man --warnings -l "$prefix/share/man/man1/vantor.1.gz" >/dev/null 2>"$work/man.log" || fail "man"
[ ! -s "$work/man.log" ] || { cat "$work/man.log"; fail "man --warnings"; }
for size in 16 24 32 48 64 128 256; do
  png="$prefix/share/icons/hicolor/${size}x${size}/apps/vantor.png"
  [ "$(identify -format '%wx%h' "$png")" = "${size}x${size}" ] || fail "icon $png"
done
grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/vantor.svg" || fail "scalable icon"
XDG_DATA_DIRS="$prefix/share:/usr/share" update-mime-database "$prefix/share/mime" \
  2>"$work/mime.log" || fail "update-mime-database"
[ ! -s "$work/mime.log" ] || { cat "$work/mime.log"; fail "update-mime-database warns"; }
update-desktop-database "$prefix/share/applications"
grep -q '^text/x-gcode=vantor.desktop;' "$prefix/share/applications/mimeinfo.cache" ||
  fail "the desktop entry does not open text/x-gcode"

# What the file types make of programs and of the files that share their names.
types="$work/types"
mkdir -p "$types"
cp "$source/tests/corpus/linuxcnc_cap.ngc" "$source/tests/corpus/cead_sinumerik_loop.mpf" "$types/"
printf 'N10 G01 X1.0\n' >"$types/part.nc"
printf '%%\nO1000\nG0 X1\n%%\n' >"$types/O1000"
printf 'CDF\001\000\000\000\000' >"$types/data.nc"
type_of() {
  (
    export XDG_DATA_DIRS="$prefix/share:/usr/share" XDG_DATA_HOME="$work/xdgdata"
    case "$1" in
      mimetype) mimetype -b "$2" ;;
      gio) gio info -a standard::content-type "$2" | sed -n 's/.*content-type: //p' ;;
    esac
  )
}
expect_type() {
  local got
  got=$(type_of "$1" "$types/$2")
  [ "$got" = "$3" ] || fail "$2 is $got for $1, not $3"
}
expect_type mimetype cead_sinumerik_loop.mpf text/x-gcode
expect_type mimetype O1000 text/x-gcode
# Names shared with other types (NetCDF data, cartridge images) are told apart by content,
# as the desktop's own file type detection does.
if command -v gio >/dev/null; then
  expect_type gio part.nc text/x-gcode
  expect_type gio linuxcnc_cap.ngc text/x-gcode
  expect_type gio data.nc application/x-netcdf
fi
echo "ok: desktop entry, AppStream, manual page, icons, file types"

echo "== xdg-open under Xvfb"
program="$work/programs/cead_sinumerik_loop.mpf"
mkdir -p "$work/programs" "$work/xdgdata" "$work/config"
cp "$source/tests/corpus/cead_sinumerik_loop.mpf" "$program"
cat >"$work/open.sh" <<'INNER'
#!/usr/bin/env bash
set -euo pipefail
program="$1"
xdg-open "$program" >"$WORK/xdg-open.log" 2>&1 &
win=""
for _ in $(seq 1 150); do
  win=$(xdotool search --name "Vantor NC Editor" 2>/dev/null | head -n 1 || true)
  [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || { echo "no editor window"; cat "$WORK/xdg-open.log"; exit 1; }
pid=$(xdotool getwindowpid "$win")
echo "$pid" >"$WORK/editor.pid"
for _ in $(seq 1 50); do
  ls -l "/proc/$pid/fd" 2>/dev/null | grep -qF -- "$program" && break
  sleep 0.1
done
readlink "/proc/$pid/exe" >"$WORK/editor.exe"
ls -l "/proc/$pid/fd" >"$WORK/editor.fds" 2>/dev/null || true
sleep 0.5
import -window root "$WORK/xdg-open.png"
xdotool key --delay 150 alt+f
sleep 0.5
xdotool key --delay 150 x
for _ in $(seq 1 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && { echo "editor did not end"; exit 1; }
exit 0
INNER
chmod +x "$work/open.sh"
env -i PATH="$prefix/bin:/usr/bin:/bin" HOME="$home" VANTOR_HOME="$home" WORK="$work" TMPDIR="$work/tmp" \
    XDG_DATA_DIRS="$prefix/share:/usr/share" XDG_DATA_HOME="$work/xdgdata" \
    XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 1280x800x24" "$work/open.sh" "$program" ||
  { editor_pid=$(cat "$work/editor.pid" 2>/dev/null || true); fail "xdg-open"; }
[ "$(cat "$work/editor.exe")" = "$prefix/bin/vantor" ] ||
  fail "xdg-open started $(cat "$work/editor.exe"), not the installed editor"
grep -qF -- "$program" "$work/editor.fds" || fail "the editor did not open $program"
if [ -n "${VANTOR_E2E_SHOTS:-}" ]; then
  mkdir -p "$VANTOR_E2E_SHOTS" && cp "$work/xdg-open.png" "$VANTOR_E2E_SHOTS/"
fi
echo "ok: xdg-open started $prefix/bin/vantor on $(basename "$program")"
