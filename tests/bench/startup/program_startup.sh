#!/usr/bin/env bash
# Times the real program from exec to the first drawing of the filled backup
# list on the demo backup, against a bare toolkit frame started the same way
# in the same run:
#
#   [STARTUP_PROGRAM=OTHER_BUILD/Restavio/bin/Restavio] program_startup.sh BUILD_DIR [RUNS]
#
# Each start is a new process on a private virtual display; the program's
# own stamps (RESTAVIO_TRACE_STARTUP) split the time into steps. Medians are
# printed with the load average, since other work on the machine shows in
# the figures.
set -uo pipefail

build=$(cd "$1" && pwd)
runs=${2:-9}
program=${STARTUP_PROGRAM:-$build/Restavio/bin/Restavio}  # another build of the program, to compare
bare=$build/tests/bench/startup/bench_bare_window
maker=$build/tools/samplebackup/make-sample-backup
for tool in "$program" "$bare" "$maker"; do
  [ -x "$tool" ] || { echo "missing: $tool (build the bench targets first)"; exit 1; }
done

work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 300); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -1 "$work/display")
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

mkdir -p "$work/home" "$work/root"
export HOME=$work/home RESTAVIO_BACKUP_ROOT=$work/root RESTAVIO_TRACE_STARTUP=1
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_DOCUMENTS_DIR
"$maker" "$RESTAVIO_BACKUP_ROOT" 0123456789abcdef0123456789abcdef01234567 --demo >/dev/null || exit 1
if [ -n "${STARTUP_LANGUAGE:-}" ]; then  # a language number, as the settings menu stores it
  mkdir -p "$HOME/.config/restavio"
  echo "$STARTUP_LANGUAGE" >"$HOME/.config/restavio/language.txt"
fi

# One start: prints "STEP SECONDS_AFTER_EXEC CPU_SECONDS" lines, ending with
# list-drawn.
start_once() {
  local log=$work/run.log
  : >"$log"
  local t0
  t0=$EPOCHREALTIME
  "$1" 2>"$log" >/dev/null &
  local pid=$!
  for _ in $(seq 1500); do
    grep -q 'list-drawn' "$log" && break
    sleep 0.01
  done
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  awk -v t0="$t0" '$1 == "restavio-startup" { printf "%s %.4f %.4f\n", $2, $3 - t0, $4 }' "$log"
}

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR) print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Medians of each step over the runs, per program ("NAME STEP WALL CPU").
medians() {
  local name=$1
  for step in main toolkit-started theme-loaded window-built window-shown list-drawn; do
    local wall cpu
    wall=$(awk -v s="$step" '$1 == s { print $2 }' "$work/$name.steps" | median)
    cpu=$(awk -v s="$step" '$1 == s { print $3 }' "$work/$name.steps" | median)
    [ -n "$wall" ] && printf '%s %s %s %s\n' "$name" "$step" "$wall" "$cpu"
  done
}

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
# One start of each first warms the page cache and is not counted; then the
# two take turns, so that a change in the machine's load hits both alike.
start_once "$bare" >/dev/null
start_once "$program" >/dev/null
: >"$work/bare.steps"
: >"$work/program.steps"
for _ in $(seq "$runs"); do
  start_once "$bare" >>"$work/bare.steps"
  start_once "$program" >>"$work/program.steps"
done
medians bare >"$work/bare.medians"
medians program >"$work/program.medians"
echo "load average after:  $(cut -d' ' -f1-3 /proc/loadavg)"
echo "medians over $runs starts, seconds after exec (processor seconds used so far):"
echo "  step             program          bare frame"
awk '{ w[$1 " " $2] = $3; c[$1 " " $2] = $4; if ($1 == "program") order[++n] = $2 }
     END { for (i = 1; i <= n; ++i) { s = order[i]; b = "bare " s; p = "program " s;
             bs = w[b] == "" ? "-" : sprintf("%.3f (%.3f)", w[b], c[b]);
             printf "  %-16s %.3f (%.3f)    %s\n", s, w[p], c[p], bs } }' \
  "$work/bare.medians" "$work/program.medians"
awk '{ w[$1 " " $2] = $3; c[$1 " " $2] = $4 }
     END { p = w["program list-drawn"]; b = w["bare list-drawn"]; pc = c["program list-drawn"]; bc = c["bare list-drawn"];
           printf "filled list drawn %.3f s after exec; bare frame %.3f s (ratio %.2f; processor time ratio %.2f)\n",
                  p, b, (b > 0 ? p / b : 0), (bc > 0 ? pc / bc : 0) }' \
  "$work/bare.medians" "$work/program.medians"
