#!/usr/bin/env bash
# Checks of the installed program.
#
#   check_install.sh stage|tree|program|deb BUILD_DIR WORK_DIR MAKE_SAMPLE_BACKUP
#
# stage    installs BUILD_DIR into WORK_DIR/tree as a package would (prefix /usr)
# tree     the installed files, the desktop's validators, the library lookup
#          and an export through the installed restavio-cli
# program  starts the installed program on a private virtual display and
#          waits until it shows the theme
# deb      builds the Debian package and reads back its control data and files
set -uo pipefail

part=$1 build=$2 work=$3 maker=$4
tree=$work/tree
app_id=example.kelvarin.Restavio
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
finish() { [ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }; echo "ok"; exit 0; }

# The library folder depends on the configured libdir; find it once.
installed_lib() { find "$tree/usr/lib" -name 'libZV_IB.so' 2>/dev/null | head -1; }

sample_root() {  # writes a fresh sample backup root and prints its path
  local root=$work/$1
  rm -rf "$root"
  "$maker" "$root" 0123456789abcdef0123456789abcdef01234567 --demo >/dev/null || return 1
  echo "$root"
}

case $part in
stage)
  rm -rf "$tree"
  mkdir -p "$tree"
  DESTDIR=$tree cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; exit 1; }
  echo "installed into $tree"
  exit 0
  ;;

tree)
  for f in usr/bin/restavio usr/bin/restavio-cli \
    usr/share/restavio/Themes/default.zip usr/share/restavio/Themes/face.xml \
    usr/share/restavio/template.html usr/share/restavio/option.cfg \
    usr/share/applications/$app_id.desktop usr/share/metainfo/$app_id.metainfo.xml \
    usr/share/icons/hicolor/scalable/apps/$app_id.svg \
    usr/share/man/man1/restavio.1.gz usr/share/man/man1/restavio-cli.1.gz \
    usr/share/doc/restavio/copyright usr/share/doc/restavio/changelog.gz; do
    [ -s "$tree/$f" ] || fail "missing $f"
  done
  for lang in de fr it ja zh_CN zh_TW; do
    [ -s "$tree/usr/share/restavio/Language/$lang/LC_MESSAGES/language.mo" ] || fail "missing the $lang catalogue"
  done
  [ -x "$tree/usr/bin/restavio" ] || fail "the program is not executable"
  [ -n "$(installed_lib)" ] || fail "missing libZV_IB.so"

  # Every hicolor size holds a picture of exactly that size.
  for size in 16 22 24 32 48 64 128 256 512; do
    png=$tree/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png
    got=$(identify -format '%wx%h' "$png" 2>/dev/null)
    [ "$got" = "${size}x${size}" ] || fail "icon $png is '$got', not ${size}x${size}"
  done

  # The desktop's own checks.
  desktop=$tree/usr/share/applications/$app_id.desktop
  metainfo=$tree/usr/share/metainfo/$app_id.metainfo.xml
  out=$(desktop-file-validate "$desktop" 2>&1) && [ -z "$out" ] || fail "desktop-file-validate: $out"
  appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 ||
    fail "appstreamcli validate: $(cat "$work/appstream.log")"
  appstreamcli validate-tree --no-net "$tree" >"$work/appstream-tree.log" 2>&1 ||
    fail "appstreamcli validate-tree: $(cat "$work/appstream-tree.log")"
  # The entry starts an installed command and names an installed icon.
  exec_cmd=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
  [ -x "$tree/usr/bin/$exec_cmd" ] || fail "Exec=$exec_cmd is not an installed command"
  icon=$(sed -n 's/^Icon=//p' "$desktop")
  [ "$icon" = "$app_id" ] || fail "Icon=$icon is not the application id"
  grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
    fail "the metainfo does not launch the desktop entry"
  version=$(sed -n 's/^project(Restavio VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../../CMakeLists.txt")
  grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo lacks the release $version"

  # The programs find the library in the tree, never in the build folder.
  for program in restavio restavio-cli; do
    runpath=$(readelf -d "$tree/usr/bin/$program" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
    case $runpath in
    '$ORIGIN/'*) ;;
    *) fail "$program has the RUNPATH '$runpath', not one relative to itself" ;;
    esac
    libs=$(ldd "$tree/usr/bin/$program")
    grep -q 'not found' <<<"$libs" && fail "$program lacks libraries: $(grep 'not found' <<<"$libs")"
    grep -q "libZV_IB.so => $tree/" <<<"$libs" || fail "$program does not load the installed libZV_IB.so"
  done

  # The installed command line finds its page template in the tree: without
  # it every page would fail ("the page template is missing").
  root=$(sample_root cli-root) || { fail "could not write the sample backup"; finish; }
  rm -rf "$work/cli-out"
  mkdir -p "$work/cli-out"
  HOME=$work/cli-home "$tree/usr/bin/restavio-cli" export --root "$root" \
    --backup 0123456789abcdef0123456789abcdef01234567 --out "$work/cli-out" --kinds contacts,notes \
    >"$work/cli.log" 2>&1 || fail "installed restavio-cli export: $(cat "$work/cli.log")"
  grep -q 'Content-Security-Policy' "$work/cli-out/Contacts.html" 2>/dev/null ||
    fail "Contacts.html was not written from the installed page template"
  finish
  ;;

program)
  root=$(sample_root gui-root) || { echo "FAIL: could not write the sample backup"; exit 1; }
  home=$work/gui-home
  rm -rf "$home"
  mkdir -p "$home"
  export HOME=$home RESTAVIO_BACKUP_ROOT=$root NO_AT_BRIDGE=1 GTK_A11Y=none
  unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_DOCUMENTS_DIR

  # A display of its own: windows of other GUI tests must not be taken for ours.
  # -noreset: the window search below connects and leaves while the program
  # is still starting; a display that starts over when its last client leaves
  # drops the program's connection if it arrives at that moment.
  rm -f "$work/display"
  Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
  xvfb=$!
  pid=
  trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; kill "$xvfb" 2>/dev/null; wait 2>/dev/null' EXIT
  until [ -s "$work/display" ]; do
    kill -0 "$xvfb" 2>/dev/null || { echo "FAIL: the virtual display did not start"; exit 1; }
    sleep 0.1
  done
  export DISPLAY=:$(head -1 "$work/display")

  "$tree/usr/bin/restavio" >"$work/program.log" 2>&1 &
  pid=$!
  # Until the window shows the theme: the dark caption band and the blue
  # program picture at their places in the face. Without its data the program
  # has neither. The test's time limit bounds the wait.
  while :; do
    kill -0 "$pid" 2>/dev/null || { echo "FAIL: the program ended: $(cat "$work/program.log")"; exit 1; }
    win=$(xdotool search --onlyvisible --name '^Restavio$' 2>/dev/null | head -1)
    if [ -n "$win" ]; then
      colours=$(import -window "$win" -format '%[pixel:p{400,10}] %[pixel:p{25,55}]' info: 2>/dev/null)
      if [[ $colours =~ ^srgb\(([0-9]+),([0-9]+),([0-9]+)\)\ srgb\(([0-9]+),([0-9]+),([0-9]+)\)$ ]]; then
        r=${BASH_REMATCH[1]} g=${BASH_REMATCH[2]} b=${BASH_REMATCH[3]}
        lr=${BASH_REMATCH[4]} lb=${BASH_REMATCH[6]}
        if [ "$r" -lt 80 ] && [ "$g" -lt 80 ] && [ "$b" -lt 100 ] && [ "$lb" -gt $((lr + 100)) ]; then
          import -window "$win" "$work/installed-program.png" 2>/dev/null
          echo "ok: the installed program shows its theme ($colours)"
          exit 0
        fi
      fi
    fi
    sleep 0.2
  done
  ;;

deb)
  rm -rf "$work/deb"
  mkdir -p "$work/deb"
  (cd "$work/deb" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/deb") >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; exit 1; }
  deb=$(ls "$work"/deb/restavio_*.deb 2>/dev/null | head -1)
  [ -n "$deb" ] || { echo "FAIL: no package written"; cat "$work/cpack.log"; exit 1; }
  depends=$(dpkg-deb -f "$deb" Depends)
  echo "Depends: $depends"
  echo "Recommends: $(dpkg-deb -f "$deb" Recommends)"
  # Libraries from dpkg-shlibdeps, and the emoji font that no link shows.
  for need in libwxgtk3.2-1 libplist3 libsqlite3-0 libgcrypt20 libheif1 libturbojpeg0 libcurl4 fonts-noto-color-emoji; do
    [[ ",$depends," =~ [,\ ]$need[\ ,\(] ]] || fail "Depends lacks $need"
  done
  [[ ", $(dpkg-deb -f "$deb" Recommends)," == *", libimobiledevice-utils,"* ]] ||
    fail "Recommends lacks libimobiledevice-utils, the tools that make a backup"
  [[ $depends == *-dev* ]] && fail "Depends names a development package"
  [[ $depends == *ZV_IB* ]] && fail "Depends names the package's own library"
  # Every package named exists in this system's archive.
  for name in $(echo "$depends, $(dpkg-deb -f "$deb" Recommends)" | tr ',|' '\n\n' | sed 's/(.*//; s/ //g' | sort -u); do
    [ -z "$name" ] && continue
    apt-cache show "$name" >/dev/null 2>&1 || fail "no package $name in the archive"
  done
  files=$(dpkg-deb -c "$deb" | awk '{print $6}')
  for f in ./usr/bin/restavio ./usr/bin/restavio-cli ./usr/share/restavio/Themes/default.zip \
    ./usr/share/applications/$app_id.desktop ./usr/share/metainfo/$app_id.metainfo.xml \
    ./usr/share/icons/hicolor/48x48/apps/$app_id.png ./usr/share/doc/restavio/copyright; do
    grep -qx -- "$f" <<<"$files" || fail "the package lacks $f"
  done
  grep -q 'libZV_IB.so$' <<<"$files" || fail "the package lacks libZV_IB.so"
  # The package's programs are stripped and find the library it carries.
  rm -rf "$work/deb/x"
  dpkg-deb -x "$deb" "$work/deb/x"
  # Read whole before grep: with pipefail, grep -q leaving early makes the
  # writer die of SIGPIPE and the pipeline fail at random.
  sections=$(readelf -S "$work/deb/x/usr/bin/restavio")
  grep -q '\.symtab' <<<"$sections" && fail "the packaged program is not stripped"
  libs=$(ldd "$work/deb/x/usr/bin/restavio")
  grep -q "libZV_IB.so => $work/deb/x/" <<<"$libs" ||
    fail "the packaged program does not load the packaged library"
  finish
  ;;

*)
  echo "usage: check_install.sh stage|tree|program|deb BUILD_DIR WORK_DIR MAKE_SAMPLE_BACKUP" >&2
  exit 2
  ;;
esac
