#!/usr/bin/env bash
# End-to-end run of the real program on its own virtual display, driven as a
# user drives it: mouse clicks at the theme's face positions and the keyboard
# (tree navigation, the settings menu, the folder chooser's location field).
#
#   e2e_driver.sh PROGRAM MAKE_SAMPLE_BACKUP REFERENCE WORK_FOLDER
#
# PROGRAM is the staged executable, REFERENCE the tool that prints the
# backup's content through the library. Screenshots land in WORK_FOLDER/shots.
set -uo pipefail

program=$1 maker=$2 reference=$3 work=$4
rm -rf "$work"
mkdir -p "$work/home" "$work/root" "$work/out" "$work/shots"
shots=$work/shots
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
step() { echo "--- $*"; }

# A private home (language setting) and a private backup root.
export HOME=$work/home
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_DOCUMENTS_DIR
export RESTAVIO_BACKUP_ROOT=$work/root
export NO_AT_BRIDGE=1 GTK_A11Y=none
# The device tools' stand-ins (no device is attached here); the mode file
# changes their situation while the program runs.
export PATH="$(cd "$(dirname "$0")/../devicetools" && pwd):$PATH"
export DEVICE_STANDIN_MAKER=$maker DEVICE_STANDIN_MODE_FILE=$work/standin-mode
"$maker" "$RESTAVIO_BACKUP_ROOT" 0123456789abcdef0123456789abcdef01234567 --demo >/dev/null \
  || { echo "FAIL: could not write the sample backup"; exit 1; }
"$reference" >"$work/reference.tsv" || { echo "FAIL: reference dump"; exit 1; }

# Our own display, whatever display the caller has. The server picks a free
# number itself and writes it out once it listens: two runs started at once
# (another build's suite) never share a display. -noreset: the display must
# not start over between the program's runs.
Xvfb -displayfd 3 -screen 0 1600x1100x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
}
trap cleanup EXIT
for _ in $(seq 300); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "FAIL: the virtual display did not start"; exit 1; }
export DISPLAY=:$(head -1 "$work/display")
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

shot() { import -window root "$shots/$1.png" 2>/dev/null; }
# Waits stretch under the sanitizers, where the program runs several times slower.
slow=1
[ -n "${ASAN_OPTIONS:-}" ] && slow=2
pause() { sleep "$(awk -v s="$1" -v f="$slow" 'BEGIN { print s * f }')"; }

# Face positions (data/theme/face.xml), relative to the main window.
face() {  # face ELEMENT ATTRIBUTE: the first value of that attribute on that element
  sed -n "s/.*<$1 [^>]*$2=\"\([-0-9]*\)\".*/\1/p" "$(dirname "$program")/../Themes/face.xml" | head -1
}
list_x=$(face listwindow x); list_y=$(face listwindow y); list_w=$(face listwindow width)
grid_x=$(face grid x); grid_y=$(face grid y)
scan_y=$(face scan-button y)
kind_x=$(face kindwindow x); kind_y=$(face kindwindow y); kind_w=$(face kindwindow width)
tree_x=$(face treectrl x); tree_y=$(face treectrl y)
kgrid_x=$(sed -n '/<kindwindow/,/<\/kindwindow>/s/.*<grid x="\([0-9]*\)" y="\([0-9]*\)" width="\([0-9]*\)" height="\([0-9]*\)".*/\1 \2 \3 \4/p' \
  "$(dirname "$program")/../Themes/face.xml")
read -r kg_x kg_y kg_w kg_h <<<"$kgrid_x"
recover_y=$(face recover-button y)

start_program() {  # arguments are passed on: the program must ignore them
  "$program" "$@" >>"$work/program.log" 2>&1 &
  pid=$!
  win=
  for _ in $(seq 300); do
    win=$(xdotool search --onlyvisible --name '^Restavio$' 2>/dev/null | head -1)
    [ -n "$win" ] && break
    sleep 0.1
  done
  [ -n "$win" ] || { echo "FAIL: no main window"; exit 1; }
  pause 1.5
  eval "$(xdotool getwindowgeometry --shell "$win")"
  win_x=$X win_y=$Y
}

click() {  # click X Y, relative to the main window
  xdotool mousemove $((win_x + $1)) $((win_y + $2)) click 1
  pause "${3:-0.6}"
}
key() { xdotool key --delay 120 "$@"; sleep 0.4; }

# Waits for a dialog of this exact title, takes its picture when a name is
# given, and answers it with Return (its default button).
answer_dialog() {
  local dlg=
  for _ in $(seq 100); do
    dlg=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)
    [ -n "$dlg" ] && break
    sleep 0.1
  done
  [ -n "$dlg" ] || { fail "no dialog \"$1\""; return; }
  sleep 0.5
  if [ -n "${2:-}" ]; then shot "$2"; fi
  xdotool windowfocus --sync "$dlg"
  key Return
  sleep 0.3
}

# Answers the folder chooser through its location field (Ctrl+L, the path,
# Return). Without a window manager the dialog gets the keyboard only when
# it is given the focus.
choose_folder() {
  local dlg=
  for _ in $(seq 50); do
    dlg=$(xdotool search --onlyvisible --name "$chooser_title" 2>/dev/null | head -1)
    [ -n "$dlg" ] && break
    sleep 0.1
  done
  [ -n "$dlg" ] || { fail "no folder chooser"; return; }
  sleep 0.8
  xdotool windowfocus --sync "$dlg"
  key ctrl+l
  xdotool type --delay 20 "$1"
  sleep 0.3
  key Return
  for _ in $(seq 20); do
    xdotool search --onlyvisible --name "$chooser_title" >/dev/null 2>&1 || return 0
    sleep 0.2
  done
  key Return
  sleep 1
}
chooser_title='^Select an output folder$'

step "backup list"
start_program
shot 01-list

# The first row of the backup table, then "Start Scan" (right-aligned, 10 px
# from the screen's edge: a point 60 px left of that edge is on the button).
click $((list_x + grid_x + 100)) $((list_y + grid_y + 12 + 18))
shot 02-list-selected
click $((list_x + list_w - 10 - 60)) $((list_y + scan_y + 18)) 0.2
shot 03-scanning
pause 3
shot 04-scanned

# Categories: a click opens the first one, the keyboard walks through the
# other ten in order, each ticked whole; then one Recover writes them all.
tree_item_y() { echo $((kind_y + tree_y + 13 + 23 * $1)); }
click $((kind_x + tree_x + 60)) "$(tree_item_y 0)" 1
names=(calls contacts messages attachments notes safari calendar reminders memos camera photos)
check_all_x=$((kind_x + kg_x + 10)); check_all_y=$((kind_y + kg_y + kg_h + 12))
recover_x=$((kind_x + kind_w - 10 - 40)); recover_yy=$((kind_y + recover_y + 18))
for k in $(seq 0 10); do
  [ "$k" -gt 0 ] && key Down && pause 1.5
  shot "10-kind-$k-${names[$k]}"
  if [ "$k" = 2 ]; then  # a conversation: its first chat
    click $((kind_x + kg_x + 100)) $((kind_y + kg_y + 12 + 18)) 1
    shot 10-kind-2-conversation
  fi
  click $check_all_x $check_all_y 0.5
  shot "11-checked-$k-${names[$k]}"
  # Back to the tree for the next category.
  click $((kind_x + tree_x + 60)) "$(tree_item_y "$k")" 0.5
done
click $recover_x $recover_yy 1
# One question about the formats covers every text category (the remembered
# choice: every format); media categories have one.
answer_dialog "Export" 12-formats
shot 12-folder-chooser
mkdir -p "$work/out/all"
choose_folder "$work/out/all"
# The export ends with one summary, a line per category.
answer_dialog "Export finished" 14-summary
shot 13-exported

step "compare the exports with the backup"
page_of() {
  case $1 in
    0) echo "Call History.html" ;; 1) echo "Contacts.html" ;; 2) echo "Messages.html" ;;
    4) echo "Notes.html" ;; 5) echo "Safari.html" ;; 6) echo "Calendar.html" ;;
    7) echo "Reminders.html" ;;
  esac
}
for k in 0 1 2 4 5 6 7; do
  page="$work/out/all/$(page_of $k)"
  expected=$(awk -F'\t' -v k="$k" '$1 == k' "$work/reference.tsv" | wc -l)
  if [ ! -f "$page" ]; then
    [ "$expected" -gt 0 ] && fail "no page $(page_of $k)"
    continue
  fi
  while IFS=$'\t' read -r kind text _; do
    [ "$kind" = "$k" ] && [ -n "$text" ] || continue
    escaped=$(printf '%s' "$text" | sed "s/&/\\&amp;/g; s/</\\&lt;/g; s/>/\\&gt;/g; s/\"/\\&quot;/g; s/'/\\&#39;/g")
    grep -qF -- "$text" "$page" || grep -qF -- "$escaped" "$page" \
      || fail "$(page_of $k) lacks \"$text\""
  done <"$work/reference.tsv"
  # Beside each page a CSV table: one record per item, except conversations
  # (one per message).
  if [ "$k" != 2 ]; then
    csv="${page%.html}.csv"
    rows=$(/usr/bin/python3 -c 'import csv, sys; print(len(list(csv.reader(open(sys.argv[1], newline="", encoding="utf-8-sig")))) - 1)' "$csv")
    [ "$rows" = "$expected" ] || fail "$(basename "$csv"): $rows records, the backup holds $expected"
  fi
done
folder_of() {
  case $1 in 3) echo "Attachments" ;; 8) echo "Voice Memos" ;; 9) echo "Camera Roll" ;; 10) echo "Photos" ;; esac
}
media=0
while IFS=$'\t' read -r kind source name; do
  case $kind in 3|8|9|10) ;; *) continue ;; esac
  [ -n "$source" ] && [ -n "$name" ] || continue
  media=$((media + 1))
  copy="$work/out/all/$(folder_of "$kind")/$(basename "$name")"
  cmp -s "$source" "$copy" || fail "copy of $name differs from its stored file"
  # The modification time the backup recorded, not the moment of the copy.
  [ "$(stat -c %Y "$copy")" -lt 1600000000 ] || fail "copy of $name lost its modification time"
done <"$work/reference.tsv"
[ "$media" -gt 0 ] || fail "the sample backup has no media to compare"

step "back, the same backup again, no new scan"
xdotool mousemove $((win_x + 450)) $((win_y + 300))
# Back: left of "Recover", 10 px apart.
click $((recover_x - 90)) $recover_yy 1
shot 20-back-to-list
click $((list_x + grid_x + 100)) $((list_y + grid_y + 12 + 18))
click $((list_x + list_w - 10 - 60)) $((list_y + scan_y + 18)) 0.3
shot 21-reopened-at-once

step "make a backup"
# Back to the list from the recovery screen.
click $((recover_x - 90)) $recover_yy 1
# "Make a backup…" follows "Add backup folder…" (about 200 px wide in
# English), 10 px apart.
udid=00008030-001A2B3C4D5E802E
echo ok >"$DEVICE_STANDIN_MODE_FILE"
click $((list_x + grid_x + 290)) $((list_y + scan_y + 18)) 1
answer_dialog "Make a backup" 50-backup-dialog
for _ in $(seq 100); do [ -f "$RESTAVIO_BACKUP_ROOT/$udid/Manifest.plist" ] && break; sleep 0.2; done
pause 1
shot 51-backup-complete
[ -f "$RESTAVIO_BACKUP_ROOT/$udid/Manifest.plist" ] || fail "the backup was not written"
key Return
pause 1.5
shot 52-backup-listed

# A cancelled backup leaves no folder behind and ends the tool.
rm -rf "${RESTAVIO_BACKUP_ROOT:?}/$udid"
echo slow >"$DEVICE_STANDIN_MODE_FILE"
click $((list_x + grid_x + 290)) $((list_y + scan_y + 18)) 1
answer_dialog "Make a backup"
for _ in $(seq 100); do [ -f "$RESTAVIO_BACKUP_ROOT/$udid/Status.plist" ] && break; sleep 0.2; done
[ -f "$RESTAVIO_BACKUP_ROOT/$udid/Status.plist" ] || fail "the slow backup did not start"
pause 0.5
shot 53-backup-running
xdotool windowfocus --sync "$(xdotool search --onlyvisible --name '^Make a backup$' | head -1)"
key Escape
for _ in $(seq 100); do [ -e "$RESTAVIO_BACKUP_ROOT/$udid" ] || break; sleep 0.2; done
pause 1
shot 54-backup-cancelled
[ -e "$RESTAVIO_BACKUP_ROOT/$udid" ] && fail "the cancelled backup left its folder"
pgrep -f -- "--full $RESTAVIO_BACKUP_ROOT" >/dev/null && fail "the backup tool still runs after Cancel"
xdotool windowfocus --sync "$(xdotool search --onlyvisible --name '^Make a backup$' | head -1)"
key Escape
pause 1
echo ok >"$DEVICE_STANDIN_MODE_FILE"

step "settings menu, German"
# The caption buttons sit at the window's right end, 1 px apart, each as wide
# as its picture in the theme archive.
picture_width() {
  unzip -p "$(dirname "$program")/../Themes/default.zip" "$1" | identify -format '%w' - 2>/dev/null
}
close_w=$(picture_width image/titlebar/close_normal.png)
minimize_w=$(picture_width image/titlebar/minimize_normal.png)
settings_w=$(picture_width image/titlebar/setting-normal.png)
main_w=$WIDTH
settings_x=$((main_w - close_w - 1 - minimize_w - 1 - settings_w / 2))
close_x=$((main_w - close_w / 2))
click $settings_x 14 1
shot 30-settings-menu
key Down Down Right
sleep 0.5
shot 31-language-menu
key Down Down Return
sleep 1.5
shot 32-german
lang_file=$HOME/.config/restavio/language.txt
[ "$(cat "$lang_file" 2>/dev/null)" = 373 ] || fail "language setting is not German (373) in $lang_file"
[ -z "$(ls -A "$HOME/Documents" 2>/dev/null)" ] || fail "the documents folder got files: $(ls -A "$HOME/Documents")"

step "about dialog"
click $settings_x 14 1
key Up Return
sleep 1.5
shot 40-about
key Escape
sleep 0.5

step "the window grows, maximizes and comes back"
geometry() { xdotool getwindowgeometry --shell "$win" | sed -n 's/^\(WIDTH\|HEIGHT\)=//p' | paste -sd x; }
# Into the corner first: the grown window fits the screen.
xdotool windowmove "$win" 0 0
win_x=0 win_y=0
xdotool windowsize "$win" 1400 1000
pause 1.5
[ "$(geometry)" = 1400x1000 ] || fail "the window is $(geometry) after resizing to 1400x1000"
shot 60-wide-german
# A double click on the title bar maximizes: the whole screen, as there is no window manager.
xdotool mousemove $((win_x + 300)) $((win_y + 14)) click --repeat 2 --delay 80 1
pause 1.5
[ "$(geometry)" = 1600x1100 ] || fail "the maximized window is $(geometry), not the screen's 1600x1100"
shot 61-maximized-german
xdotool mousemove $((win_x + 300)) $((win_y + 14)) click --repeat 2 --delay 80 1
pause 1.5
[ "$(geometry)" = 1400x1000 ] || fail "the restored window is $(geometry), not 1400x1000"
close_x=$((1400 - close_w / 2))

step "close ends the process with status 0"
click $close_x 14 1
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then
  fail "the program still runs after close"
else
  wait "$pid"; status=$?
  [ "$status" = 0 ] || fail "exit status $status"
fi
pid=

step "a restart keeps German (and ignores its command line)"
start_program --help --display=:0 extra
shot 50-restart-german
[ "$(geometry)" = 1400x1000 ] || fail "the restarted window is $(geometry), not the 1400x1000 it had"
kill "$pid"; wait "$pid" 2>/dev/null; pid=

echo "screenshots: $shots"
[ "$failures" = 0 ] && echo "PASS" || { echo "$failures failure(s)"; exit 1; }
