#!/usr/bin/env bash
# Prints the performance figures of Glyphwright in one run. A benchmark, not
# a test: nothing here passes or fails on a figure; it exits non-zero only
# when something cannot run or two methods disagree on an output byte.
#
#   tests/bench/run_bench.sh
#
# Builds what it needs (optimised, no sanitizers) under build/bench-*, makes
# the photos from the JPEG test image of the library sources, runs Wine with
# its own prefix, Xvfb display and persistent wineserver, and at the end stops
# that server (wineserver -k for the prefix) and Xvfb (by process id). Needs scripts/setup.sh first; installs chafa and
# GNU time when run as root and they are missing.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/common.sh"

WIN64=$GW_BUILD/bench-win64
WIN32=$GW_BUILD/bench-win32
NATIVE=$GW_BUILD/bench-native-release
PHOTOS=$GW_BUILD/bench-photos
export GW_WINEPREFIX=${GW_BENCH_WINEPREFIX:-$GW_BUILD/bench-wineprefix}
SOURCE_PHOTO=${GW_DEPS_SRC:-$GW_BUILD/deps/src}/libjpeg-turbo/testimages/testorig.jpg
# The grid of a 4000 x 3000 picture: 500 cells across, 3000 / 13 rows.
CHAFA_ARGS=(-f symbols -c none --symbols ascii --font-ratio 8/13 --size 500x231)
RUNS=${GW_BENCH_RUNS:-5}
# Sections to print, by number (default all): GW_BENCH_SECTIONS="3 4".
SECTIONS=" ${GW_BENCH_SECTIONS:-1 2 3 4 5} "
section() { [[ $SECTIONS == *" $1 "* ]]; }

# --- What it needs --------------------------------------------------------
missing=()
command -v chafa > /dev/null || missing+=(chafa)
[ -x /usr/bin/time ] || missing+=(time)
if [ ${#missing[@]} -gt 0 ]; then
  [ "$(id -u)" -eq 0 ] || gw_die "missing ${missing[*]}: install them or run this as root"
  gw_log "installing ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}" > /dev/null ||
    { apt-get update -q > /dev/null && DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}" > /dev/null; }
fi
[ -f "$SOURCE_PHOTO" ] || gw_die "$SOURCE_PHOTO is missing: run scripts/setup.sh first"

gw_log "building (logs in build/bench-*.log)"
build() { # <dir> <log> <targets...> after configuring with the options in CONFIGURE
  local dir=$1 log=$2; shift 2
  { "${CONFIGURE[@]}" && gw_build "$dir" "$@"; } > "$log" 2>&1 || { tail -n 30 "$log" >&2; gw_die "build of $dir failed"; }
}
CONFIGURE=(gw_configure_windows x86_64-w64-mingw32 "$WIN64" -DCMAKE_BUILD_TYPE=RelWithDebInfo)
build "$WIN64" "$GW_BUILD/bench-win64.log" glyphwright-cli gw_bench
CONFIGURE=(gw_configure_windows i686-w64-mingw32 "$WIN32" -DCMAKE_BUILD_TYPE=RelWithDebInfo)
build "$WIN32" "$GW_BUILD/bench-win32.log" glyphwright-cli gw_bench
CONFIGURE=(gw_configure "$NATIVE" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGW_SANITIZE=OFF)
build "$NATIVE" "$GW_BUILD/bench-native.log" gw_bench

gw_log "photos from $(basename "$SOURCE_PHOTO"), scaled up"
mkdir -p "$PHOTOS"
for size in 1000x1000 4000x3000; do
  for kind in jpg png ppm; do
    out=$PHOTOS/photo-$size.$kind
    [ -f "$out" ] || convert "$SOURCE_PHOTO" -resize "$size!" -quality 90 -strip "$out"
  done
done

# --- Wine: own prefix, display and server -----------------------------------
scripts_dir=$GW_REPO/scripts
"$scripts_dir/wine-prefix.sh" > /dev/null
. "$scripts_dir/wine-env.sh"
# Wine's game-controller and USB bus drivers poll for devices all the time
# (about 7 % of a core here), and the wineserver works for them; off, so the
# server's CPU during a run is the program's.
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winebus.sys,wineusb.sys,winehid.sys=d"
WINESERVER_PID=
cleanup() {
  if [ -n "$WINESERVER_PID" ]; then
    "$WINESERVER" -k 2> /dev/null || true
    timeout 20 "$WINESERVER" -w 2> /dev/null || true
  fi
  gw_stop_xvfb
  [ -n "${WORK:-}" ] && rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
WORK=$(mktemp -d)
gw_start_xvfb
"$WINESERVER" -p
for pid in $(pgrep -x wineserver64 || true); do
  grep -qzx "WINEPREFIX=$WINEPREFIX" "/proc/$pid/environ" 2> /dev/null && WINESERVER_PID=$pid
done
[ -n "$WINESERVER_PID" ] || gw_die "no wineserver for $WINEPREFIX"
gw_log "wineserver pid $WINESERVER_PID for $WINEPREFIX"

# Runs a Windows program with output to files (never a pipe).
wine_run() { # <stdout file> <stderr file> program args...
  local out=$1 err=$2; shift 2
  "$WINELOADER" "$@" > "$out" 2> "$err" < /dev/null
}

CLI=$WIN64/glyphwright-cli.exe
# The first start in a prefix brings up Wine's own services; not measured.
wine_run "$WORK/masks.txt" "$WORK/masks.err" "$CLI" masks || { cat "$WORK/masks.err" >&2; gw_die "glyphwright-cli masks failed"; }

# CPU ticks (user + system) of one process, 0 when it is gone.
ticks_of() {
  local stat rest
  stat=$(cat "/proc/$1/stat" 2> /dev/null) || { echo 0; return; }
  rest=${stat##*) }
  # After the name: state is field 3 of the line, utime 14 and stime 15.
  set -- $rest
  echo $((${12} + ${13}))
}
# Ticks of Wine's services in this prefix (every process with its WINEPREFIX
# but the server). They poll devices whether a program runs or not, so they
# are reported but not counted.
services_ticks() {
  local total=0 pid
  for pid in $(ls /proc | grep -E '^[0-9]+$'); do
    [ "$pid" != "$WINESERVER_PID" ] || continue
    grep -qzx "WINEPREFIX=$WINEPREFIX" "/proc/$pid/environ" 2> /dev/null || continue
    total=$((total + $(ticks_of "$pid")))
  done
  echo "$total"
}
TICK=$(getconf CLK_TCK)

# --- 1. Matchers, natively and in the Windows build ---------------------------
if section 1; then
echo
echo "### 1. Matchers (CPU time per cell)"
echo "native build (Linux, gcc, RelWithDebInfo):"
"$NATIVE/tests/bench/gw_bench" matcher "$WORK/masks.txt" "$PHOTOS/photo-4000x3000.ppm"
fi

# --- 2. Conversion of a loaded picture, stages, preview, progress ------------
if section 2; then
echo
echo "### 2. Conversion of a loaded picture (x86_64 Windows build under wine64)"
wine_run "$WORK/convert.txt" "$WORK/convert.err" "$WIN64/tests/bench/gw_bench.exe" convert "$PHOTOS/photo-4000x3000.jpg" ||
  { cat "$WORK/convert.txt" "$WORK/convert.err"; gw_die "gw_bench convert reported a difference or failed"; }
cat "$WORK/convert.txt"
fi

# --- 3. glyphwright-cli convert: whole CPU and memory per photo ---------------
# cli_run <photo>: one run; prints "total user sys server services rss" and keeps --stats in cli.err
cli_run() {
  local server_before services_before user sys rss server services
  server_before=$(ticks_of "$WINESERVER_PID")
  services_before=$(services_ticks)
  /usr/bin/time -f '%U %S %M' -o "$WORK/time.txt" \
    "$WINELOADER" "$CLI" convert --stats --output "$WORK/cli.txt" "$1" > "$WORK/cli.out" 2> "$WORK/cli.err" < /dev/null ||
    { cat "$WORK/cli.err" >&2; gw_die "glyphwright-cli convert $1 failed"; }
  server=$(($(ticks_of "$WINESERVER_PID") - server_before))
  services=$(($(services_ticks) - services_before))
  read -r user sys rss < <(tail -n 1 "$WORK/time.txt")
  awk -v u="$user" -v s="$sys" -v w="$server" -v v="$services" -v r="$rss" -v hz="$TICK" \
    'BEGIN { printf "%.2f %.2f %.2f %.2f %.2f %.0f\n", u + s + w / hz, u, s, w / hz, v / hz, r / 1024 }'
}
chafa_run() {
  local user sys rss
  /usr/bin/time -f '%U %S %M' -o "$WORK/time.txt" chafa "${CHAFA_ARGS[@]}" "$1" > "$WORK/chafa.txt" 2> "$WORK/chafa.err" < /dev/null ||
    { cat "$WORK/chafa.err" >&2; gw_die "chafa failed"; }
  read -r user sys rss < <(tail -n 1 "$WORK/time.txt")
  awk -v u="$user" -v s="$sys" -v r="$rss" 'BEGIN { printf "%.2f %.2f %.2f %.0f\n", u + s, u, s, r / 1024 }'
}
# The run whose total is the median of the lines on standard input.
median_line() { sort -n -k1,1 | awk '{ line[NR] = $0 } END { print line[int((NR + 1) / 2)] }'; }
stat_of() { awk -v name="$1" -v field="$2" '$1 == "stats:" && $2 == name { print $field }' "$3"; }

if section 3; then
echo
echo "### 3. glyphwright-cli convert --stats (wine64, persistent wineserver started beforehand; median of $RUNS runs)"
echo "    total CPU = the wine64 process, user + sys (GNU time), + the wineserver's CPU during the run (/proc)"
echo "    phases and peak memory: GetProcessTimes and GetProcessMemoryInfo inside the program (--stats)"
for photo in "$PHOTOS"/photo-1000x1000.jpg "$PHOTOS"/photo-1000x1000.png "$PHOTOS"/photo-4000x3000.jpg "$PHOTOS"/photo-4000x3000.png; do
  : > "$WORK/runs.txt"
  for run in $(seq 1 "$RUNS"); do
    line=$(cli_run "$photo")
    cp "$WORK/cli.err" "$WORK/stats-$run.txt"
    echo "$line $run" >> "$WORK/runs.txt"
  done
  read -r total user sys server services rss run < <(median_line < "$WORK/runs.txt")
  stats=$WORK/stats-$run.txt
  printf '  %-20s total %.2f s CPU (process %.2f user + %.2f sys, wineserver %.2f; Wine services %.2f not counted)\n' \
    "$(basename "$photo")" "$total" "$user" "$sys" "$server" "$services"
  printf '  %-20s   in the process: start-up %s s, decoding (loading) %s s, conversion %s s, writing %s s\n' "" \
    "$(stat_of start-up 3 "$stats")" "$(stat_of loading 3 "$stats")" "$(stat_of conversion 3 "$stats")" "$(stat_of writing 3 "$stats")"
  printf '  %-20s   peak working set %s MB after start-up, %s MB after decoding, %s MB after conversion; max RSS %s MB\n' "" \
    "$(stat_of start-up 9 "$stats")" "$(stat_of loading 9 "$stats")" "$(stat_of conversion 9 "$stats")" "$rss"
done
fi

# --- 4. Side by side with chafa -----------------------------------------------
if section 4; then
echo
echo "### 4. The same 4000 x 3000 JPEG to the same grid of plain text: total CPU (user + sys), $RUNS runs each, alternating"
echo "    chafa ${CHAFA_ARGS[*]}"
: > "$WORK/cli-runs.txt"
: > "$WORK/chafa-runs.txt"
for run in $(seq 1 "$RUNS"); do
  cli_run "$PHOTOS/photo-4000x3000.jpg" >> "$WORK/cli-runs.txt"
  chafa_run "$PHOTOS/photo-4000x3000.jpg" >> "$WORK/chafa-runs.txt"
done
read -r cli_total cli_user cli_sys cli_server _ cli_rss < <(median_line < "$WORK/cli-runs.txt")
read -r chafa_total chafa_user chafa_sys chafa_rss < <(median_line < "$WORK/chafa-runs.txt")
printf '  glyphwright-cli convert (wine64, start-up included): median %.2f s (process %.2f + %.2f, wineserver %.2f), max RSS %s MB; all runs: %s\n' \
  "$cli_total" "$cli_user" "$cli_sys" "$cli_server" "$cli_rss" "$(cut -d' ' -f1 "$WORK/cli-runs.txt" | tr '\n' ' ')"
printf '  chafa:                                               median %.2f s (%.2f + %.2f), max RSS %s MB; all runs: %s\n' \
  "$chafa_total" "$chafa_user" "$chafa_sys" "$chafa_rss" "$(cut -d' ' -f1 "$WORK/chafa-runs.txt" | tr '\n' ' ')"
awk -v a="$cli_total" -v b="$chafa_total" 'BEGIN { printf "  glyphwright-cli used %.0f %% of the CPU time chafa used (medians)\n", 100 * a / b }'
printf '  grids: glyphwright-cli %s lines of %s characters, chafa %s lines of %s\n' \
  "$(wc -l < "$WORK/cli.txt")" "$(($(head -n 1 "$WORK/cli.txt" | wc -c) - 2))" \
  "$(wc -l < "$WORK/chafa.txt")" "$(head -n 1 "$WORK/chafa.txt" | sed 's/\x1b\[[0-9;?]*[a-zA-Z]//g' | tr -d '\n' | wc -c)"
fi

# --- 5. The popcount dispatch in the generated code ---------------------------
section 5 || exit 0
echo
echo "### 5. Generated code: every function holding popcnt or cpuid (objdump -d)"
# The hardware matcher alone may use popcnt; it is reached only after cpuid said so.
list_popcnt() { # <objdump> <exe>
  "$1" -d --no-show-raw-insn "$2" | awk '
    /^[0-9a-f]+ <.*>:$/ { fn = $2; gsub(/[<>:]/, "", fn); next }
    /\tpopcnt/ { popcnt[fn]++ }
    /\tcpuid/ { cpuid[fn]++ }
    END {
      for (f in popcnt) printf "      popcnt x %d in %s\n", popcnt[f], f
      for (f in cpuid) printf "      cpuid  x %d in %s\n", cpuid[f], f
    }' | sort
}
for arch in x86_64 i686; do
  dir=$WIN64
  [ "$arch" = i686 ] && dir=$WIN32
  for exe in "$dir/glyphwright-cli.exe" "$dir/tests/bench/gw_bench.exe"; do
    echo "  $arch $(basename "$exe"):"
    list_popcnt "$arch-w64-mingw32-objdump" "$exe"
  done
done
