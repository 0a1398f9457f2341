#!/usr/bin/env bash
# Prints the performance figures of Glyphwright in one run. A benchmark, not
# a test: nothing here passes or fails on a figure; it exits non-zero only
# when something cannot run or two methods disagree on an output byte.
#
#   tests/bench/run_bench.sh [--doc]
#
# Ends with a Markdown table of the figures, one row each; --doc also writes
# it between the two marker lines of docs/performance.md, where the rows of
# the sections not run stay as they were.
# Builds what it needs (optimised, no sanitizers) under build/bench-*, makes
# the photos from the JPEG test image of the library sources, runs Wine with
# its own prefix, Xvfb display and persistent wineserver, and at the end stops
# that server (wineserver -k for the prefix) and Xvfb (by process id). Needs scripts/setup.sh first; installs chafa and
# GNU time when run as root and they are missing, and for section 11 python3-numpy, python3-pil and mate-backgrounds.
# Section 15 builds the Python module (Debian's python3-pybind11, python3-setuptools, python3-wheel) and the
# JavaScript package (scripts/build-js.sh, in build/bench-js); GW_BENCH_LIBRARY_RUNS sets its runs (default 5).
# Section 16 installs mpv, ffmpeg, python3-numpy and python3-pil when missing.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/common.sh"

WRITE_DOC=0
case "${1:-}" in
  "") ;;
  --doc) WRITE_DOC=1 ;;
  *) gw_die "usage: tests/bench/run_bench.sh [--doc]" ;;
esac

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
SECTIONS=" ${GW_BENCH_SECTIONS:-1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16} "
section() { [[ $SECTIONS == *" $1 "* ]]; }
# Sections 1 to 5 need the Windows builds and Wine; 6 on the native build alone.
windows_sections() { local n; for n in 1 2 3 4 5; do section "$n" && return 0; done; return 1; }

# --- What it needs --------------------------------------------------------
missing=()
command -v chafa > /dev/null || missing+=(chafa)
[ -x /usr/bin/time ] || missing+=(time)
if section 16; then
  command -v mpv > /dev/null || missing+=(mpv)
  command -v ffmpeg > /dev/null || missing+=(ffmpeg)
  /usr/bin/python3 -c 'import numpy, PIL' 2> /dev/null || missing+=(python3-numpy python3-pil)
fi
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
if windows_sections; then
  CONFIGURE=(gw_configure_windows x86_64-w64-mingw32 "$WIN64" -DCMAKE_BUILD_TYPE=RelWithDebInfo)
  build "$WIN64" "$GW_BUILD/bench-win64.log" glyphwright-cli gw_bench
  CONFIGURE=(gw_configure_windows i686-w64-mingw32 "$WIN32" -DCMAKE_BUILD_TYPE=RelWithDebInfo)
  build "$WIN32" "$GW_BUILD/bench-win32.log" glyphwright-cli gw_bench
fi
# Release, as the package is built.
CONFIGURE=(gw_configure "$NATIVE" -DCMAKE_BUILD_TYPE=Release -DGW_SANITIZE=OFF)
build "$NATIVE" "$GW_BUILD/bench-native.log" gw_bench glyphwright-cli gw_cpu_times gw_reduced_decode gw_held_conversion \
  glyphwright gw_library_bench

gw_log "photos from $(basename "$SOURCE_PHOTO"), scaled up"
mkdir -p "$PHOTOS"
for size in 1000x1000 4000x3000; do
  for kind in jpg png ppm; do
    out=$PHOTOS/photo-$size.$kind
    [ -f "$out" ] || convert "$SOURCE_PHOTO" -resize "$size!" -quality 90 -strip "$out"
  done
done
# As a camera writes it, but progressive: 4:2:0 at quality 90.
PROGRESSIVE=$PHOTOS/photo-4000x3000-progressive.jpg
[ -f "$PROGRESSIVE" ] ||
  djpeg -pnm "$PHOTOS/photo-4000x3000.jpg" | cjpeg -quality 90 -sample 2x2 -progressive -optimize > "$PROGRESSIVE"
SMALL=$PHOTOS/small-100x100.png
[ -f "$SMALL" ] || convert "$SOURCE_PHOTO" -resize '100x100!' -strip "$SMALL"

# --- Wine: own prefix, display and server -----------------------------------
scripts_dir=$GW_REPO/scripts
if windows_sections; then
  "$scripts_dir/wine-prefix.sh" > /dev/null
  . "$scripts_dir/wine-env.sh"
fi
# Wine's game-controller and USB bus drivers poll for devices all the time
# (about 7 % of a core here), and the wineserver works for them; off, so the
# server's CPU during a run is the program's.
windows_sections && export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winebus.sys,wineusb.sys,winehid.sys=d"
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

# --- The table of figures -----------------------------------------------------
FIGURES=$WORK/figures.md
MEASURED="$(date +%Y-%m-%d), load $(cut -d' ' -f1 /proc/loadavg)"
: > "$FIGURES"
figure() { # <section> <figure> <value>
  printf '| %s | %s | %s | %s |\n' "$1" "$2" "$3" "$MEASURED" >> "$FIGURES"
}
# program_rows <section> [label prefix] < output: a row for each indented line
# of a bench program's output (deeper indented lines continue the one before),
# the figure before its first run of two spaces, the value after it.
program_rows() {
  awk -v s="$1" -v p="${2:-}" -v m="$MEASURED" '
    /^    / { sub(/^ +/, " "); line[n] = line[n] $0; next }
    /^  / { sub(/^ +/, ""); line[++n] = $0 }
    END {
      for (i = 1; i <= n; i++) {
        label = line[i]; value = ""
        if (match(label, /  +/)) { value = substr(label, RSTART + RLENGTH); label = substr(label, 1, RSTART - 1) }
        gsub(/\|/, "/", label); gsub(/\|/, "/", value)
        printf "| %s | %s%s | %s | %s |\n", s, p, label, value, m
      }
    }' >> "$FIGURES"
}
if windows_sections; then
gw_start_xvfb
"$WINESERVER" -p
for pid in $(pgrep -x wineserver64 || true); do
  grep -qzx "WINEPREFIX=$WINEPREFIX" "/proc/$pid/environ" 2> /dev/null && WINESERVER_PID=$pid
done
[ -n "$WINESERVER_PID" ] || gw_die "no wineserver for $WINEPREFIX"
gw_log "wineserver pid $WINESERVER_PID for $WINEPREFIX"
fi

# Runs a Windows program with output to files (never a pipe).
wine_run() { # <stdout file> <stderr file> program args...
  local out=$1 err=$2; shift 2
  "$WINELOADER" "$@" > "$out" 2> "$err" < /dev/null
}

CLI=$WIN64/glyphwright-cli.exe
# The first start in a prefix brings up Wine's own services; not measured.
if windows_sections; then
  wine_run "$WORK/masks.txt" "$WORK/masks.err" "$CLI" masks || { cat "$WORK/masks.err" >&2; gw_die "glyphwright-cli masks failed"; }
fi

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
echo "native build (Linux, gcc, Release):"
"$NATIVE/tests/bench/gw_bench" matcher "$WORK/masks.txt" "$PHOTOS/photo-4000x3000.ppm" | tee "$WORK/matcher.txt"
program_rows 1 "native: " < "$WORK/matcher.txt"
fi

# --- 2. Conversion of a loaded picture, stages, preview, progress ------------
if section 2; then
echo
echo "### 2. Conversion of a loaded picture (x86_64 Windows build under wine64)"
wine_run "$WORK/convert.txt" "$WORK/convert.err" "$WIN64/tests/bench/gw_bench.exe" convert "$PHOTOS/photo-4000x3000.jpg" ||
  { cat "$WORK/convert.txt" "$WORK/convert.err"; gw_die "gw_bench convert reported a difference or failed"; }
cat "$WORK/convert.txt"
program_rows 2 "x86_64 under wine64: " < "$WORK/convert.txt"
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
  figure 3 "$(basename "$photo"): total CPU, start-up included" \
    "$total s (process $user + $sys s, wineserver $server s)"
  figure 3 "$(basename "$photo"): start-up / decoding / conversion / writing" \
    "$(stat_of start-up 3 "$stats") / $(stat_of loading 3 "$stats") / $(stat_of conversion 3 "$stats") / $(stat_of writing 3 "$stats") s"
  figure 3 "$(basename "$photo"): peak working set after decoding / after conversion; max RSS" \
    "$(stat_of loading 9 "$stats") / $(stat_of conversion 9 "$stats") MB; $rss MB"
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
figure 4 "photo-4000x3000.jpg: glyphwright-cli under wine64 / chafa, same grid" \
  "$cli_total s / $chafa_total s: $(awk -v a="$cli_total" -v b="$chafa_total" 'BEGIN { printf "%.0f", 100 * a / b }') %"
printf '  grids: glyphwright-cli %s lines of %s characters, chafa %s lines of %s\n' \
  "$(wc -l < "$WORK/cli.txt")" "$(($(head -n 1 "$WORK/cli.txt" | wc -c) - 2))" \
  "$(wc -l < "$WORK/chafa.txt")" "$(head -n 1 "$WORK/chafa.txt" | sed 's/\x1b\[[0-9;?]*[a-zA-Z]//g' | tr -d '\n' | wc -c)"
fi

# --- 5. The popcount dispatch in the generated code ---------------------------
if section 5; then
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
    list_popcnt "$arch-w64-mingw32-objdump" "$exe" | tee "$WORK/popcnt.txt"
    figure 5 "$arch $(basename "$exe"): functions holding popcnt or cpuid" \
      "$(sed 's/^ *//' "$WORK/popcnt.txt" | paste -sd ';' | sed 's/;/; /g')"
  done
done
fi

# --- 6 to 10: the native build ----------------------------------------------
NATIVE_CLI=$NATIVE/glyphwright-cli
CPU_TIMES=$NATIVE/tests/bench/gw_cpu_times
# cpu_runs <runs> <output> program args...: one "user+sys user sys" line per run, microseconds.
cpu_runs() {
  local runs=$1 out=$2; shift 2
  "$CPU_TIMES" "$runs" "$out" -- "$@" || gw_die "$1 failed"
}
median_of() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# side_by_side <label> <file of gw lines> <file of peer lines> <peer label> <target text>
ratio_line() { # <ours> <theirs> <what>
  awk -v a="$1" -v b="$2" -v what="$3" 'BEGIN { printf "      ratio %.2f (%.0f %%) %s\n", a / b, 100 * a / b, what }'
}
all_runs() { cut -d' ' -f1 "$1" | awk '{ printf "%s%.3f", (NR > 1 ? " " : ""), $1 }'; }
# grid_of <text file>: "columns rows" of the art
grid_of() { echo "$(head -n 1 "$1" | LC_ALL=C.UTF-8 wc -m | awk "{ print \$1 - 1 }") $(wc -l < "$1")"; }
LOAD_NOTE="load average at the start: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) processors"

# One photo to a grid, the program, chafa and djpeg alternating run by run.
native_side_by_side() { # <photo> <chafa --size> <djpeg args...> ; with CLI_ARGS
  local photo=$1 size=$2; shift 2
  : > "$WORK/n-gw.txt"; : > "$WORK/n-chafa.txt"; : > "$WORK/n-djpeg.txt"
  for run in $(seq 1 "$RUNS"); do
    cpu_runs 1 "$WORK/gw.out" "$NATIVE_CLI" convert "${CLI_ARGS[@]}" "$photo" >> "$WORK/n-gw.txt"
    cpu_runs 1 "$WORK/chafa.out" chafa -f symbols -c none --symbols ascii --font-ratio 8/13 --size "$size" "$photo" >> "$WORK/n-chafa.txt"
    cpu_runs 1 /dev/null djpeg "$@" -outfile /dev/null "$photo" >> "$WORK/n-djpeg.txt"
  done
  local gw chafa djpeg
  gw=$(median_of < "$WORK/n-gw.txt"); chafa=$(median_of < "$WORK/n-chafa.txt"); djpeg=$(median_of < "$WORK/n-djpeg.txt")
  echo "  $(basename "$photo"): grids: glyphwright-cli $(grid_of "$WORK/gw.out" | sed 's/ / x /') (columns x rows), chafa --size $size"
  printf '    %-32s median %.3f s   runs: %s\n' "glyphwright-cli convert ${CLI_ARGS[*]}" "$gw" "$(all_runs "$WORK/n-gw.txt")"
  printf '    %-32s median %.3f s   runs: %s\n' "chafa" "$chafa" "$(all_runs "$WORK/n-chafa.txt")"
  printf '    %-32s median %.3f s   runs: %s\n' "djpeg $* -outfile /dev/null" "$djpeg" "$(all_runs "$WORK/n-djpeg.txt")"
  ratio_line "$gw" "$chafa" "of chafa's CPU (target: at most $CHAFA_TARGET %)"
  ratio_line "$gw" "$djpeg" "of djpeg's CPU ($DJPEG_TARGET)"
  figure "$SECTION" "$(basename "$photo")${CLI_ARGS[*]:+ ${CLI_ARGS[*]}}: glyphwright-cli / chafa / djpeg${*:+ $*}" \
    "$(awk -v a="$gw" -v b="$chafa" -v c="$djpeg" -v t="$CHAFA_TARGET" -v dt="$DJPEG_TARGET" 'BEGIN {
      printf "%.3f / %.3f / %.3f s: %.0f %% of chafa (target <= %d %%), %.2f x djpeg (%s)", a, b, c, 100 * a / b, t, a / c, dt }')"
}

NATIVE_PHOTOS=("$PHOTOS/photo-4000x3000.jpg" "$PROGRESSIVE")
if section 6; then
echo
echo "### 6. Native glyphwright-cli convert of a 4000 x 3000 JPEG against chafa (same grid) and djpeg: CPU user + sys, median of $RUNS runs, alternating"
echo "    $LOAD_NOTE"
CLI_ARGS=(); CHAFA_TARGET=50; DJPEG_TARGET="target: at most 1.3"; SECTION=6
for photo in "${NATIVE_PHOTOS[@]}"; do native_side_by_side "$photo" 500x231; done
fi

if section 7; then
echo
echo "### 7. Native convert --columns 160 against chafa (same grid) and djpeg at the scale the conversion decodes: median of $RUNS runs"
echo "    $LOAD_NOTE"
CLI_ARGS=(--columns 160); CHAFA_TARGET=60; DJPEG_TARGET="shown, no target"; SECTION=7
for photo in "${NATIVE_PHOTOS[@]}"; do
  "$NATIVE_CLI" convert --columns 160 --output "$WORK/grid.txt" "$photo"
  native_side_by_side "$photo" "160x$(wc -l < "$WORK/grid.txt")" -scale 1/2
done
fi

if section 8; then
STARTUP_RUNS=${GW_BENCH_STARTUP_RUNS:-100}
echo
echo "### 8. Native start-up and a 100 x 100 PNG: CPU per run, median of $STARTUP_RUNS runs (shown, no target)"
echo "    $LOAD_NOTE"
mkdir -p "$WORK/cache"
startup_line() { # <label> program args...
  local label=$1; shift
  cpu_runs "$STARTUP_RUNS" "$WORK/startup.out" "$@" > "$WORK/startup.txt"
  sort -n "$WORK/startup.txt" | awk -v label="$label" '{ v[NR] = $1; u += $2; s += $3 } END {
      printf "    %-52s median %.2f ms (mean %.2f user + %.2f sys), fastest %.2f ms\n", label, 1000 * v[int((NR + 1) / 2)],
        1000 * u / NR, 1000 * s / NR, 1000 * v[1] }'
  figure 8 "$label" "$(sort -n "$WORK/startup.txt" | awk '{ v[NR] = $1 } END {
    printf "median %.2f ms, fastest %.2f ms", 1000 * v[int((NR + 1) / 2)], 1000 * v[1] }')"
}
startup_line "glyphwright-cli convert small-100x100.png" "$NATIVE_CLI" convert "$SMALL"
small_median=$(median_of < "$WORK/startup.txt")
startup_line "glyphwright-cli --help (no glyph face, no picture)" "$NATIVE_CLI" --help
startup_line "chafa (same grid as ours)" chafa -f symbols -c none --symbols ascii --font-ratio 8/13 --size 13x8 "$SMALL"
startup_line "/bin/true (a process that does nothing)" /bin/true
# What the program itself adds to the cost of starting any process on this machine.
awk -v a="$small_median" -v b="$(median_of < "$WORK/startup.txt")" \
  'BEGIN { printf "    %-52s %.2f ms\n", "convert small-100x100.png over /bin/true (medians)", 1000 * (a - b) }'
figure 8 "convert small-100x100.png over /bin/true (medians)" \
  "$(awk -v a="$small_median" -v b="$(median_of < "$WORK/startup.txt")" 'BEGIN { printf "%.2f ms", 1000 * (a - b) }')"
fi

if section 9; then
BATCH_RUNS=${GW_BENCH_BATCH_RUNS:-3}
echo
echo "### 9. 500 pictures of 100 x 100 (PNG): CPU per picture, median of $BATCH_RUNS runs"
echo "    $LOAD_NOTE"
mkdir -p "$WORK/batch" "$WORK/batch-out"
for i in $(seq -w 1 500); do cp "$SMALL" "$WORK/batch/picture-$i.png"; done
batch=("$WORK"/batch/*.png)
per_picture() { # <label> program args...
  local label=$1; shift
  : > "$WORK/batch.txt"
  for run in $(seq 1 "$BATCH_RUNS"); do cpu_runs 1 /dev/null "$@" >> "$WORK/batch.txt"; done
  printf '    %-60s %.3f ms per picture (whole run: median %.3f s; runs %s)\n' "$label" \
    "$(awk -v t="$(median_of < "$WORK/batch.txt")" 'BEGIN { print 1000 * t / 500 }')" "$(median_of < "$WORK/batch.txt")" "$(all_runs "$WORK/batch.txt")"
  figure 9 "$label" "$(awk -v t="$(median_of < "$WORK/batch.txt")" 'BEGIN { printf "%.3f ms per picture", 1000 * t / 500 }')"
}
per_picture "glyphwright-cli convert --output-dir, one call (jobs: $(nproc))" "$NATIVE_CLI" convert --quiet --output-dir "$WORK/batch-out" "${batch[@]}"
per_picture "glyphwright-cli convert --output-dir --jobs 1, one call" "$NATIVE_CLI" convert --quiet --jobs 1 --output-dir "$WORK/batch-out" "${batch[@]}"
# One process per picture from a shell loop; the loop's own cost is shown by the same loop running /bin/true.
per_picture "chafa, one process per picture (shell loop)" bash -c 'for f; do chafa -f symbols -c none --symbols ascii --font-ratio 8/13 --size 13x8 "$f"; done' _ "${batch[@]}"
per_picture "the same shell loop running /bin/true" bash -c 'for f; do /bin/true "$f"; done' _ "${batch[@]}"
fi

if section 10; then
echo
echo "### 10. JPEG decoded at a reduced scale then resized, against the full decode resized the same way (the conversion's resampler)"
for photo in "${NATIVE_PHOTOS[@]}"; do
  echo "  $(basename "$photo"):"
  "$NATIVE/tests/bench/gw_reduced_decode" "$photo" 160 120 80 > "$WORK/reduced.txt"
  sed 's/^/    /' "$WORK/reduced.txt"
  sed 's/^/  /' "$WORK/reduced.txt" | program_rows 10 "$(basename "$photo"): "
done
fi

# --- 11 and 12: color art beside chafa's, scored and timed -------------------
# The same grid for both: ours for --columns 160, chafa told it with --stretch.
CHAFA_COLOR_ARGS=(-f symbols --symbols ascii --font-ratio 8/13 --stretch)
ART_SCORE=(/usr/bin/python3 "$GW_REPO/tests/bench/art_score.py")
# A real colorful photo beside the scaled-up test picture (GPL-2+, Debian's mate-backgrounds).
DUNE=/usr/share/backgrounds/mate/nature/Dune.jpg
# Our color modes: "label|convert options"; the plain art is scored too, drawn black on white.
OUR_COLOR_MODES=(
  "glyphwright-cli plain|"
  "glyphwright-cli truecolor fgbg|--color truecolor --color-cells fgbg"
  "glyphwright-cli truecolor fg|--color truecolor --color-cells fg"
  "glyphwright-cli 256 fgbg|--color 256 --color-cells fgbg"
  "glyphwright-cli 16 fgbg|--color 16 --color-cells fgbg"
)
CHAFA_COLOR_MODES=("chafa -c full|-c full" "chafa -c 256|-c 256" "chafa -c 16|-c 16" "chafa -c none|-c none")

# Installs, as root, what scoring needs; false after saying why not.
score_needs() {
  local need=()
  /usr/bin/python3 -c 'import numpy, PIL' 2> /dev/null || need+=(python3-numpy python3-pil)
  [ -f "$DUNE" ] || need+=(mate-backgrounds)
  [ ${#need[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "  skipped: ${need[*]} missing (install them or run this as root)"
    return 1
  fi
  gw_log "installing ${need[*]}"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${need[@]}" > /dev/null ||
    { apt-get update -q > /dev/null && DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${need[@]}" > /dev/null; }
}
# rows_for_160 <photo>: the rows of our art for --columns 160.
rows_for_160() {
  "$NATIVE_CLI" convert --columns 160 --output "$WORK/grid.txt" "$1"
  wc -l < "$WORK/grid.txt"
}
# our_art <output> <photo> [options...]: our art; false, after a line saying so, when the program
# refuses the options (exit status 2: options it does not have yet).
our_art() {
  local out=$1 photo=$2 status=0; shift 2
  "$NATIVE_CLI" convert --columns 160 "$@" --output "$out" "$photo" 2> "$WORK/our-art.err" || status=$?
  [ $status -eq 0 ] && return 0
  [ $status -eq 2 ] || { cat "$WORK/our-art.err" >&2; gw_die "glyphwright-cli convert $* $photo failed"; }
  printf '  skipped glyphwright-cli convert %s: the program refuses it (%s)\n' "$*" "$(head -n 1 "$WORK/our-art.err")"
  return 1
}
# score_row <label> <art> <photo>: one row of the table; the figures kept in SCORE_<name>.
score_row() {
  local label=$1 art=$2 photo=$3 png=() figures ssim1 ssim2 de2000
  if [ -n "${GW_BENCH_ART_DIR:-}" ]; then
    mkdir -p "$GW_BENCH_ART_DIR"
    png=(--png "$GW_BENCH_ART_DIR/$(basename "${photo%.*}")-${label// /-}.png")
  fi
  figures=$("${ART_SCORE[@]}" --masks "$WORK/native-masks.txt" --picture "$photo" --art "$art" "${png[@]}") ||
    gw_die "art_score.py failed on $label"
  read -r ssim1 ssim2 de2000 < <(sed -E 's/.* ssim1=([^ ]+) ssim2=([^ ]+) de2000=([^ ]+)$/\1 \2 \3/' <<< "$figures")
  printf '    | %-32s | %12.4f | %12.4f | %9.2f |\n' "$label" "$ssim1" "$ssim2" "$de2000"
  SCORES[$label]="$ssim1 $ssim2 $de2000"
  figure "${SCORE_SECTION:-11}" "$(basename "$photo"): $label (SSIM blur 1 / blur 2 / CIEDE2000)" "$ssim1 / $ssim2 / $de2000"
}

if section 11; then
echo
echo "### 11. How much the art looks like the picture: --columns 160, chafa ${CHAFA_COLOR_ARGS[*]} at the same grid"
echo "    tests/bench/art_score.py: the art drawn with our glyph masks in its colors (cells without a color black on white)"
echo "    against the picture reduced by area to the same pixels: SSIM of the luma after a blur of 1 and of 2 pixels (1: the"
echo "    same picture), mean CIEDE2000 of the cell means (0: the same colors)"
if score_needs; then
  "$NATIVE_CLI" masks > "$WORK/native-masks.txt"
  # Each of our modes tried once on the small picture: those the program refuses are named here and left out.
  modes=()
  for mode in "${OUR_COLOR_MODES[@]}"; do
    read -r -a options <<< "${mode#*|}"
    if our_art "$WORK/our-art.txt" "$SMALL" "${options[@]}"; then modes+=("$mode"); fi
  done
  for photo in "$PHOTOS/photo-1000x1000.jpg" "${NATIVE_PHOTOS[@]}" "$SMALL" "$DUNE"; do
    rows=$(rows_for_160 "$photo")
    declare -A SCORES=()
    echo "  $(basename "$photo") ($(identify -format '%w x %h' "$photo"), 160 x $rows cells):"
    printf '    | %-32s | %-12s | %-12s | %-9s |\n' "program and mode" "SSIM, blur 1" "SSIM, blur 2" "CIEDE2000"
    echo "    | --- | --- | --- | --- |"
    for mode in "${CHAFA_COLOR_MODES[@]}"; do
      read -r -a options <<< "${mode#*|}"
      chafa "${CHAFA_COLOR_ARGS[@]}" "${options[@]}" --size "160x$rows" "$photo" > "$WORK/chafa-art.txt"
      score_row "${mode%%|*}" "$WORK/chafa-art.txt" "$photo"
    done
    for mode in "${modes[@]}"; do
      read -r -a options <<< "${mode#*|}"
      our_art "$WORK/our-art.txt" "$photo" "${options[@]}"
      score_row "${mode%%|*}" "$WORK/our-art.txt" "$photo"
    done
    ours=${SCORES[glyphwright-cli truecolor fgbg]:-}
    if [ -z "$ours" ]; then
      echo "    goal (truecolor fgbg: both SSIMs at least chafa -c full's, CIEDE2000 no larger): not measured"
    else
      awk -v a="$ours" -v b="${SCORES[chafa -c full]}" 'BEGIN { split(a, o); split(b, c)
        met = o[1] >= c[1] && o[2] >= c[2] && o[3] <= c[3]
        printf "    goal (truecolor fgbg: both SSIMs at least chafa -c full'"'"'s, CIEDE2000 no larger): %s\n", met ? "met" : "not met" }'
    fi
    unset SCORES
  done
fi
fi

if section 12; then
echo
echo "### 12. Native convert --columns 160 --color truecolor against chafa -c full (same grid): CPU user + sys, median of $RUNS runs, alternating"
echo "    $LOAD_NOTE"
for photo in "${NATIVE_PHOTOS[@]}"; do
  rows=$(rows_for_160 "$photo")
  echo "  $(basename "$photo"): 160 x $rows cells"
  ours=1
  our_art "$WORK/gw.out" "$photo" --color truecolor > "$WORK/skip.txt" || { ours=0; sed 's/^/  /' "$WORK/skip.txt"; }
  : > "$WORK/c-gw.txt"; : > "$WORK/c-chafa.txt"
  for run in $(seq 1 "$RUNS"); do
    if [ $ours -eq 1 ]; then
      cpu_runs 1 "$WORK/gw.out" "$NATIVE_CLI" convert --columns 160 --color truecolor "$photo" >> "$WORK/c-gw.txt"
    fi
    cpu_runs 1 "$WORK/chafa.out" chafa "${CHAFA_COLOR_ARGS[@]}" -c full --size "160x$rows" "$photo" >> "$WORK/c-chafa.txt"
  done
  chafa=$(median_of < "$WORK/c-chafa.txt")
  printf '    %-48s median %.3f s   runs: %s\n' "chafa ${CHAFA_COLOR_ARGS[*]} -c full" "$chafa" "$(all_runs "$WORK/c-chafa.txt")"
  if [ $ours -eq 1 ]; then
    gw=$(median_of < "$WORK/c-gw.txt")
    printf '    %-48s median %.3f s   runs: %s\n' "glyphwright-cli convert --columns 160 --color truecolor" "$gw" "$(all_runs "$WORK/c-gw.txt")"
    ratio_line "$gw" "$chafa" "of chafa's CPU (target: at most 50 %)"
    figure 12 "$(basename "$photo") --columns 160 --color truecolor: glyphwright-cli / chafa -c full" "$gw s / $chafa s"
  fi
done
fi

# --- 13. The browser page --------------------------------------------------------
# The page built from the release build's glyph table, in headless chromium;
# its times are the page's own (performance.now() in its worker): the
# decoding (the engine's own JPEG decoder, at the scale the conversion asks
# for), then the conversion. Beside them the native
# program's CPU for the whole conversion and djpeg's for the decoding alone
# at the scale the program decodes (its conversion is the difference).
if section 13; then
echo
echo "### 13. The browser page: the 4000 x 3000 JPEG in chromium (decoding and conversion apart; the conversion a slider move makes, as wall time and as its worker's CPU time) beside the native conversion of the same held pixels (CPU), median of $RUNS runs; the camera"
echo "    $LOAD_NOTE"
GW_WEB_BUILD=$GW_BUILD/bench-web "$GW_REPO/scripts/build-web.sh" "$NATIVE" > "$GW_BUILD/bench-web.log" 2>&1 ||
  { tail -n 30 "$GW_BUILD/bench-web.log" >&2; gw_die "the page did not build"; }
PAGE=$GW_BUILD/bench-web/glyphwright.html
photo=$PHOTOS/photo-4000x3000.jpg
page_bytes=$(stat -c %s "$PAGE")
echo "  glyphwright.html: $page_bytes bytes (target: under 2 MB, the face included)"
figure 13 "glyphwright.html size" "$page_bytes bytes (target < 2000000)"
for columns in 160 0; do
  if [ "$columns" -gt 0 ]; then what="--columns $columns"; else what="full size"; fi
  node "$GW_REPO/tests/web/bench_page.mjs" --page "$PAGE" --picture "$photo" --runs "$RUNS" --columns "$columns" \
    > "$WORK/page.txt" || gw_die "the page's benchmark failed"
  decode=$(awk '{ print $2 / 1000 }' "$WORK/page.txt" | median_of)
  page_wall=$(awk '{ print $4 / 1000 }' "$WORK/page.txt" | median_of)
  page_cpu=$(awk '{ print $6 / 1000 }' "$WORK/page.txt" | median_of)
  slider=$(awk '{ print $8 }' "$WORK/page.txt" | median_of)
  # The same work natively: the pixels decoded once at the same scale, the
  # conversion alone timed in the process.
  "$NATIVE/tests/bench/gw_held_conversion" "$photo" "$columns" "$RUNS" > "$WORK/p-gw.txt" ||
    gw_die "the native conversion of held pixels failed"
  native_convert=$(awk '{ print $1 / 1000 }' "$WORK/p-gw.txt" | median_of)
  echo "  $what:"
  printf '    %-44s median %.3f s; its conversion %.3f s, of which the worker ran %.3f s CPU\n' \
    "page: decoding (WebAssembly)" "$decode" "$page_wall" "$page_cpu"
  printf '    %-44s median %.3f s CPU\n' "native conversion of the same held pixels" "$native_convert"
  ratio_line "$page_cpu" "$native_convert" "of the native conversion's CPU (target: at most 2)"
  printf '    %-44s median %.1f ms (goal: under 100 ms)\n' "a slider move to the new art shown" "$slider"
  figure 13 "page, 4000 x 3000 JPEG, $what: a slider move to the new art" "$slider ms (goal < 100 ms)"
  figure 13 "page, 4000 x 3000 JPEG, $what: decoding / conversion (wall, CPU); native conversion (CPU)" \
    "$(awk -v d="$decode" -v w="$page_wall" -v c="$page_cpu" -v n="$native_convert" 'BEGIN {
      printf "%.3f / %.3f s, %.3f s; %.3f s: %.2f x native (target <= 2)", d, w, c, n, c / n }')"
done
# The camera: chromium's fake device playing ffmpeg's test clip at 30 frames
# a second, 640 x 480, shown at 120 columns in true color, two colors a cell;
# the worker's CPU a frame beside the native conversion of one such frame.
ffmpeg -v error -y -f lavfi -i testsrc=size=640x480:rate=30 -t 4 -pix_fmt yuv420p "$WORK/clip.y4m"
ffmpeg -v error -y -f lavfi -i testsrc=size=640x480 -frames:v 1 "$WORK/frame.png"
node "$GW_REPO/tests/web/bench_page.mjs" --page "$PAGE" --camera "$WORK/clip.y4m" --columns 120 --seconds 10 \
  > "$WORK/camera.txt" || gw_die "the page's camera benchmark failed"
read -r _ offered _ shown _ frame_cpu < "$WORK/camera.txt"
"$NATIVE/tests/bench/gw_held_conversion" "$WORK/frame.png" 120 "$RUNS" truecolor > "$WORK/frame-gw.txt" ||
  gw_die "the native conversion of a camera frame failed"
native_frame=$(median_of < "$WORK/frame-gw.txt")
echo "  the camera, 640 x 480 at 30 frames a second, 120 columns, truecolor, two colors a cell, for 10 s:"
printf '    %-44s %s of %s offered\n' "frames shown" "$shown" "$offered"
printf '    %-44s %.2f ms; native conversion of the same pixels %.2f ms CPU\n' "the worker's CPU a frame" \
  "$frame_cpu" "$native_frame"
ratio_line "$frame_cpu" "$native_frame" "of the native conversion's CPU (target: at most 2)"
figure 13 "page, the camera 640 x 480 at 30 fps, 120 columns truecolor fgbg: frames shown / offered; worker CPU a frame" \
  "$shown / $offered; $frame_cpu ms ($native_frame ms native)"
fi

# --- 14. Symbols beyond code page 1252 -----------------------------------------
SYMBOL_ARGS=(--columns 160 --symbols ascii+blocks+braille --color truecolor)
if section 14; then
echo
echo "### 14. Native convert ${SYMBOL_ARGS[*]} against chafa -c full with its default symbols (same grid): CPU user + sys, median of $RUNS runs, alternating"
echo "    $LOAD_NOTE"
for photo in "${NATIVE_PHOTOS[@]}"; do
  rows=$(rows_for_160 "$photo")
  echo "  $(basename "$photo"): 160 x $rows cells"
  : > "$WORK/s-gw.txt"; : > "$WORK/s-chafa.txt"
  for run in $(seq 1 "$RUNS"); do
    cpu_runs 1 "$WORK/gw.out" "$NATIVE_CLI" convert "${SYMBOL_ARGS[@]}" "$photo" >> "$WORK/s-gw.txt"
    cpu_runs 1 "$WORK/chafa.out" chafa -f symbols --font-ratio 8/13 --stretch -c full --size "160x$rows" "$photo" >> "$WORK/s-chafa.txt"
  done
  gw=$(median_of < "$WORK/s-gw.txt"); chafa=$(median_of < "$WORK/s-chafa.txt")
  printf '    %-64s median %.3f s   runs: %s\n' "glyphwright-cli convert ${SYMBOL_ARGS[*]}" "$gw" "$(all_runs "$WORK/s-gw.txt")"
  printf '    %-64s median %.3f s   runs: %s\n' "chafa -c full (default symbols)" "$chafa" "$(all_runs "$WORK/s-chafa.txt")"
  ratio_line "$gw" "$chafa" "of chafa's CPU (target: at most 50 %)"
  figure 14 "$(basename "$photo") ${SYMBOL_ARGS[*]}: glyphwright-cli / chafa -c full, default symbols" \
    "$(awk -v a="$gw" -v b="$chafa" 'BEGIN { printf "%.3f s / %.3f s: %.0f %% (target <= 50 %%)", a, b, 100 * a / b }')"
done
echo "  The art scored with the same class on both sides (tests/bench/art_score.py, as in section 11), truecolor:"
if score_needs; then
  { "$NATIVE_CLI" masks; "$NATIVE_CLI" masks --symbols blocks+braille+box+geometric; } > "$WORK/native-masks.txt"
  for photo in "$PHOTOS/photo-1000x1000.jpg" "$DUNE"; do
    rows=$(rows_for_160 "$photo")
    declare -A SCORES=()
    echo "  $(basename "$photo") (160 x $rows cells):"
    printf '    | %-32s | %-12s | %-12s | %-9s |\n' "program and symbols" "SSIM, blur 1" "SSIM, blur 2" "CIEDE2000"
    echo "    | --- | --- | --- | --- |"
    for pair in "block|blocks" "ascii|ascii"; do
      chafa -f symbols --font-ratio 8/13 --stretch -c full --symbols "${pair%%|*}" --size "160x$rows" "$photo" > "$WORK/chafa-art.txt"
      SCORE_SECTION=14 score_row "chafa --symbols ${pair%%|*}" "$WORK/chafa-art.txt" "$photo"
      our_art "$WORK/our-art.txt" "$photo" --symbols "${pair#*|}" --color truecolor --color-cells fgbg
      SCORE_SECTION=14 score_row "glyphwright-cli --symbols ${pair#*|} fgbg" "$WORK/our-art.txt" "$photo"
    done
    unset SCORES
  done
fi
fi

# --- 15. The library through C, Python and Node ---------------------------------
# The same raw pixels (the photos' decoded RGB) converted to their text, the
# library's objects made once: tests/bench/library_bench.c, .py and .mjs.
if section 15; then
LIBRARY_RUNS=${GW_BENCH_LIBRARY_RUNS:-5}
echo
echo "### 15. The library: the same pixels to text through C, the Python module (a NumPy array, read in place) and the JavaScript package in Node"
echo "    CPU time of the conversions alone, median of $LIBRARY_RUNS runs, alternating; $LOAD_NOTE"
GLYPHWRIGHT_LIBRARY_DIR=$NATIVE/lib /usr/bin/python3 -m pip wheel -q --no-build-isolation --no-deps -w "$WORK/wheel" \
  "$GW_REPO/bindings/python" > "$WORK/wheel.log" 2>&1 || { cat "$WORK/wheel.log" >&2; gw_die "the Python module did not build"; }
/usr/bin/python3 -m pip install -q --no-deps --no-index --target "$WORK/site" "$WORK"/wheel/glyphwright-*.whl > /dev/null 2>&1 ||
  gw_die "the Python module did not install"
GW_JS_BUILD=$GW_BUILD/bench-js "$GW_REPO/scripts/build-js.sh" "$NATIVE" > "$GW_BUILD/bench-js.log" 2>&1 ||
  { tail -n 30 "$GW_BUILD/bench-js.log" >&2; gw_die "the JavaScript package did not build"; }
convert "$PHOTOS/photo-4000x3000.jpg" -depth 8 "rgb:$WORK/photo-4000x3000.rgb"
convert "$SMALL" -depth 8 "rgb:$WORK/small-100x100.rgb"
for picture in "small-100x100 100 100 1000" "photo-4000x3000 4000 3000 3"; do
  read -r name width height count <<< "$picture"
  args=("$WORK/$name.rgb" "$width" "$height" "$count" 0)
  : > "$WORK/lib-c.txt"; : > "$WORK/lib-py.txt"; : > "$WORK/lib-js.txt"
  for run in $(seq 1 "$LIBRARY_RUNS"); do
    "$NATIVE/tests/bench/gw_library_bench" "${args[@]}" >> "$WORK/lib-c.txt" || gw_die "gw_library_bench failed"
    PYTHONPATH=$WORK/site /usr/bin/python3 "$GW_REPO/tests/bench/library_bench.py" "${args[@]}" >> "$WORK/lib-py.txt" ||
      gw_die "library_bench.py failed"
    node "$GW_REPO/tests/bench/library_bench.mjs" "$GW_BUILD/bench-js/package" "${args[@]}" >> "$WORK/lib-js.txt" ||
      gw_die "library_bench.mjs failed"
  done
  # The three made the same text.
  [ "$(cat "$WORK"/lib-*.txt | awk '{ print $4 }' | sort -u | wc -l)" -eq 1 ] || gw_die "the three texts of $name differ in size"
  c=$(awk '{ print $2 }' "$WORK/lib-c.txt" | median_of)
  py=$(awk '{ print $2 }' "$WORK/lib-py.txt" | median_of)
  js=$(awk '{ print $2 }' "$WORK/lib-js.txt" | median_of)
  line=$(awk -v c="$c" -v p="$py" -v j="$js" -v n="$count" 'BEGIN {
    printf "C %.3f ms, Python %.3f ms (%.2f x C, goal <= 1.2), Node %.3f ms (%.2f x C, goal <= 2) a conversion",
      1000 * c / n, 1000 * p / n, p / c, 1000 * j / n, j / c }')
  echo "  $name ($count conversions a run): $line"
  figure 15 "$name: the library through C / Python / the JavaScript package in Node" "$line"
done
fi

# --- 16. Moving pictures ---------------------------------------------------------
# Clips made by ffmpeg, once, under build/bench-clips: a still camera (the
# 4000 x 3000 photo at 1280 x 720 with a small square moving over it), test
# patterns that move everywhere (1280 x 720 and 1920 x 1080 H.264, an animated
# GIF of 640 x 360), and a 2-hour and a 10-second clip of the same size and
# rate for memory.
CLIPS=$GW_BUILD/bench-clips
MOTION_ARGS=(--columns 160 --color truecolor --color-cells fgbg)
# mpv's half blocks at the same grid: 160 columns, the rows of ours (55 or 56 for 16:9).
MPV_ARGS=(--vo=tct --vo-tct-width=160 --untimed --no-audio --really-quiet)
# Steadiness per mode: "label|convert options".
STEADY_MODES=(
  "plain, fixed threshold (default)|--color none"
  "plain, --threshold auto|--color none --threshold auto"
  "16 fgbg|--color 16 --color-cells fgbg"
  "256 fgbg|--color 256 --color-cells fgbg"
  "truecolor fgbg|--color truecolor --color-cells fgbg"
  "truecolor fg, fixed threshold (default)|--color truecolor --color-cells fg"
  "truecolor fg, --threshold auto|--color truecolor --color-cells fg --threshold auto"
)
make_clips() {
  local ff=(ffmpeg -nostdin -v error -y) h264=(-c:v libx264 -pix_fmt yuv420p)
  mkdir -p "$CLIPS"
  clip() { # <file> ffmpeg arguments...: made once, whole or not at all
    local out=$CLIPS/$1; shift
    [ -f "$out" ] && return
    "${ff[@]}" "$@" "$out.part.${out##*.}" || gw_die "ffmpeg could not make $out"
    mv "$out.part.${out##*.}" "$out"
  }
  clip still-720p.mp4 -loop 1 -framerate 30 -i "$PHOTOS/photo-4000x3000.jpg" -f lavfi -i color=c=red:s=48x48:r=30 \
    -filter_complex "[0:v]scale=1280:720,setsar=1[bg];[bg][1:v]overlay=x='100+t*200':y='300+100*sin(t*2)',format=yuv420p" \
    -t 5 "${h264[@]}" -preset veryfast -crf 18
  clip testsrc2-720p.mp4 -f lavfi -i testsrc2=size=1280x720:rate=30:duration=10 "${h264[@]}" -preset veryfast -crf 20
  clip testsrc2-1080p.mp4 -f lavfi -i testsrc2=size=1920x1080:rate=30:duration=10 "${h264[@]}" -preset veryfast -crf 20
  clip testsrc2.gif -f lavfi -i testsrc2=size=640x360:rate=10:duration=6 \
    -filter_complex "split[a][b];[a]palettegen[p];[b][p]paletteuse"
  clip tiny-10s.mp4 -f lavfi -i testsrc2=size=320x180:rate=2:duration=10 "${h264[@]}" -preset ultrafast -crf 30
  clip tiny-2h.mp4 -f lavfi -i testsrc2=size=320x180:rate=2:duration=7200 "${h264[@]}" -preset ultrafast -crf 30
}
frames_of() { ffprobe -v error -count_packets -select_streams v:0 -show_entries stream=nb_read_packets -of csv=p=0 "$1"; }
# our_motion <label> convert options...: true when the program converts the clip; false, after a line
# saying why, when it refuses the options (exit 2) or cannot read the clip (exit 1).
our_motion() {
  local label=$1 status=0; shift
  "$NATIVE_CLI" convert "$@" > /dev/null 2> "$WORK/motion.err" || status=$?
  [ $status -eq 0 ] && return 0
  skipped "$label" $status
  return 1
}
skipped() { # <label> <exit status>, with the program's message in motion.err
  printf '    skipped %s: glyphwright-cli convert exits %s (%s)\n' "$1" "$2" "$(head -n 1 "$WORK/motion.err")"
  figure 16 "$1" "not measured: exit $2, $(head -n 1 "$WORK/motion.err")"
}
# motion_speed <label> <clip> <peer label> <target %> <peer program and args...>: our CPU against the peer's and
# ffmpeg's decoding alone, RUNS runs each, alternating.
motion_speed() {
  local label=$1 clip=$2 peer=$3 target=$4; shift 4
  local ours=("$NATIVE_CLI" convert "${MOTION_ARGS[@]}" --format cast --output "$WORK/speed.cast" "$clip")
  our_motion "$label" "${ours[@]:2}" || return 0
  : > "$WORK/m-gw.txt"; : > "$WORK/m-peer.txt"; : > "$WORK/m-decode.txt"
  for run in $(seq 1 "$RUNS"); do
    cpu_runs 1 /dev/null "${ours[@]}" >> "$WORK/m-gw.txt"
    cpu_runs 1 "$WORK/peer.out" "$@" >> "$WORK/m-peer.txt"
    cpu_runs 1 /dev/null ffmpeg -nostdin -v error -i "$clip" -map 0:v:0 -f null - >> "$WORK/m-decode.txt"
  done
  local gw peer_cpu decode
  gw=$(median_of < "$WORK/m-gw.txt"); peer_cpu=$(median_of < "$WORK/m-peer.txt"); decode=$(median_of < "$WORK/m-decode.txt")
  echo "  $label ($(frames_of "$clip") frames):"
  printf '    %-44s median %.3f s   runs: %s\n' "glyphwright-cli convert ${MOTION_ARGS[*]} --format cast" "$gw" "$(all_runs "$WORK/m-gw.txt")"
  printf '    %-44s median %.3f s   runs: %s\n' "$peer" "$peer_cpu" "$(all_runs "$WORK/m-peer.txt")"
  printf '    %-44s median %.3f s   runs: %s\n' "ffmpeg decoding alone (-f null)" "$decode" "$(all_runs "$WORK/m-decode.txt")"
  ratio_line "$gw" "$peer_cpu" "of $peer's CPU (target: at most $target %)"
  awk -v d="$decode" -v a="$gw" -v b="$peer_cpu" 'BEGIN {
    printf "      decoding (ffmpeg'"'"'s CPU for the same file) is %.0f %% of ours and %.0f %% of the peer'"'"'s\n", 100 * d / a, 100 * d / b }'
  "$NATIVE_CLI" convert "${MOTION_ARGS[@]}" --format cast --stats --output "$WORK/speed.cast" "$clip" 2>&1 > /dev/null |
    grep '^stats:' | sed 's/^/      /' || true
  figure 16 "$label: glyphwright-cli / $peer / ffmpeg decoding alone (CPU)" \
    "$(awk -v a="$gw" -v b="$peer_cpu" -v d="$decode" -v t="$target" 'BEGIN {
      printf "%.3f / %.3f / %.3f s: %.0f %% of the peer (target <= %d %%); decoding %.0f %% of ours", a, b, d, 100 * a / b, t, 100 * d / a }')"
}

if section 16; then
echo
echo "### 16. Moving pictures: CPU user + sys against mpv and chafa (median of $RUNS runs, alternating), steadiness, memory, real time"
echo "    $LOAD_NOTE"
make_clips
# Speed: as fast as it can, to a file.
# The rows of our first frame; 55 when the program cannot read the clip (the figure is skipped then).
video_rows=55
if "$NATIVE_CLI" convert --columns 160 --frames 0-0 --output "$WORK/grid.txt" "$CLIPS/testsrc2-720p.mp4" 2> /dev/null; then
  video_rows=$(wc -l < "$WORK/grid.txt")
fi
motion_speed "testsrc2-720p.mp4 (1280 x 720 H.264, 30 fps, 10 s) at 160 x $video_rows" "$CLIPS/testsrc2-720p.mp4" \
  "mpv --vo=tct" 100 mpv "${MPV_ARGS[@]}" --vo-tct-height="$video_rows" "$CLIPS/testsrc2-720p.mp4"
gif_rows=$(rows_for_160 "$CLIPS/testsrc2.gif")
# chafa plays an animation once with --duration 0, on its clock: --speed takes the waits away, not a frame.
motion_speed "testsrc2.gif (640 x 360, 10 fps, 6 s) at 160 x $gif_rows" "$CLIPS/testsrc2.gif" "chafa -c full" 50 \
  chafa "${CHAFA_COLOR_ARGS[@]}" -c full --size "160x$gif_rows" --duration 0 --speed 1000 "$CLIPS/testsrc2.gif"
[ -s "$WORK/peer.out" ] && echo "    chafa drew $(($(grep -o $'\e\\['"$gif_rows"'A' "$WORK/peer.out" | wc -l) + 1)) frames"

# Steadiness: the art of every frame of the still camera against the clip's own frames.
steady=$CLIPS/still-720p.mp4
echo "  Steadiness: still-720p.mp4 (the photo still at 1280 x 720, a 48 x 48 square moving over it; $(frames_of "$steady") frames)"
echo "    at --columns 160, every frame written (--frames all --output-dir), read by tests/bench/motion_steadiness.py:"
echo "    shares of cells between consecutive frames; a cell's picture (or its drawing) changed: mean absolute change of its"
echo "    pixels above 4 of 255; its art changed: another glyph or colour, by however little. Flicker: art changed where the"
echo "    picture did not, of those cells (goal: under 1 %), counting any change, glyphs alone, and changes seen when drawn"
"$NATIVE_CLI" masks > "$WORK/native-masks.txt"
printf '    | %-42s | %-11s | %-15s | %-8s | %-15s | %-14s |\n' "mode" "art changed" "picture changed" "flicker" "flicker, glyphs" "flicker, drawn"
echo "    | --- | --- | --- | --- | --- | --- |"
for mode in "${STEADY_MODES[@]}"; do
  label=${mode%%|*}
  read -r -a options <<< "${mode#*|}"
  rm -rf "$WORK/steady"
  our_motion "steadiness, $label" --columns 160 "${options[@]}" --frames all --output-dir "$WORK/steady" "$steady" || continue
  line=$(/usr/bin/python3 "$GW_REPO/tests/bench/motion_steadiness.py" --clip "$steady" --frames "$WORK/steady" \
    --masks "$WORK/native-masks.txt") || gw_die "motion_steadiness.py failed on $label"
  read -r art picture flicker glyphs drawn < <(sed -E \
    's/.* art=([^ ]+) picture=([^ ]+) flicker=([^ ]+) flicker_glyphs=([^ ]+) flicker_drawn=([^ ]+)$/\1 \2 \3 \4 \5/' <<< "$line")
  printf '    | %-42s | %9s %% | %13s %% | %6s %% | %13s %% | %12s %% |\n' "$label" "$art" "$picture" "$flicker" "$glyphs" "$drawn"
  figure 16 "steadiness, still camera, $label: cells changed in the art / in the picture; flicker (of the still cells; goal < 1 %): any change, glyphs alone, seen when drawn" \
    "$art % / $picture %; $flicker %, $glyphs %, $drawn %"
done
rm -rf "$WORK/steady"

# Memory: the same stream for 10 seconds and for 2 hours, converted to a file.
echo "  Memory: testsrc2 at 320 x 180, 2 frames a second, --columns 80 --format cast to a file (GNU time's maximum RSS)"
memory=()
for clip in tiny-10s.mp4 tiny-2h.mp4; do
  status=0
  /usr/bin/time -f '%M %U %S' -o "$WORK/time.txt" "$NATIVE_CLI" convert --columns 80 --format cast \
    --output "$WORK/memory.cast" "$CLIPS/$clip" 2> "$WORK/motion.err" || status=$?
  if [ $status -ne 0 ]; then
    skipped "memory, $clip" $status
    continue
  fi
  read -r rss user sys < <(tail -n 1 "$WORK/time.txt")
  printf '    %-14s %6s frames: max RSS %.1f MB, CPU %.2f s, %s bytes written\n' "$clip" "$(frames_of "$CLIPS/$clip")" \
    "$(awk -v r="$rss" 'BEGIN { print r / 1024 }')" "$(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }')" \
    "$(stat -c %s "$WORK/memory.cast")"
  memory+=("$(awk -v r="$rss" 'BEGIN { printf "%.1f", r / 1024 }')")
done
rm -f "$WORK/memory.cast"
[ ${#memory[@]} -eq 2 ] && figure 16 "memory: max RSS converting 10 s / 2 h of the same 320 x 180 stream to a .cast" \
  "${memory[0]} MB / ${memory[1]} MB"

# Real time: played in a pseudo-terminal of 200 x 60, its output read away.
realtime=$CLIPS/testsrc2-1080p.mp4
echo "  Real time: testsrc2-1080p.mp4 (1920 x 1080 H.264, 30 fps, $(frames_of "$realtime") frames) played in a 200 x 60 pseudo-terminal"
echo "    (tests/bench/pty_play.py), ${MOTION_ARGS[*]:2}, $RUNS runs; frames shown and dropped as the player reports them (--stats)"
: > "$WORK/rt.txt"
if our_motion "real time" --frames 0-0 --output "$WORK/first.txt" "$realtime"; then
  for run in $(seq 1 "$RUNS"); do
    /usr/bin/python3 "$GW_REPO/tests/bench/pty_play.py" --size 200x60 --timeout 120 -- \
      "$NATIVE_CLI" convert "${MOTION_ARGS[@]:2}" --stats "$realtime" > "$WORK/pty.txt" || gw_die "pty_play.py failed"
    head -n 1 "$WORK/pty.txt" | sed 's/^/    /'
    grep -v '^status=' "$WORK/pty.txt" | sed 's/^/      /' || true
    head -n 1 "$WORK/pty.txt" >> "$WORK/rt.txt"
  done
  decode=$(cpu_runs 1 /dev/null ffmpeg -nostdin -v error -i "$realtime" -map 0:v:0 -f null - | cut -d' ' -f1)
  field() { sed -E "s/.* $1=([^ ]+).*/\\1/" "$WORK/rt.txt"; }
  cpu=$(field cpu | median_of)
  printf '    player CPU median %.2f s for 10 s of video; ffmpeg decoding the same file %.2f s (%.0f %% of it)\n' \
    "$cpu" "$decode" "$(awk -v d="$decode" -v c="$cpu" 'BEGIN { print 100 * d / c }')"
  figure 16 "real time: testsrc2-1080p.mp4 in a 200 x 60 terminal, ${MOTION_ARGS[*]:2}: frames dropped per run (goal 0); shown" \
    "dropped $(field dropped | paste -sd ' '); shown $(field shown | paste -sd ' ') of $(frames_of "$realtime")"
  figure 16 "real time: player CPU (median) / ffmpeg decoding alone; wall" \
    "$(awk -v c="$cpu" -v d="$decode" 'BEGIN { printf "%.2f / %.2f s (decoding %.0f %%)", c, d, 100 * d / c }'); $(field wall | median_of) s"
fi
fi

# --- The table ------------------------------------------------------------------
echo
echo "### Figures"
TABLE_HEAD=$'| section | figure | value | measured |\n| --- | --- | --- | --- |'
echo "$TABLE_HEAD"
cat "$FIGURES"
if [ "$WRITE_DOC" = 1 ]; then
  doc=$GW_REPO/docs/performance.md begin='<!-- figures: begin -->' end='<!-- figures: end -->'
  grep -qx "$begin" "$doc" && grep -qx "$end" "$doc" || gw_die "$doc has no lines $begin and $end"
  # The rows of the sections not run stay; all in the order of the sections.
  sed -n "/^$begin\$/,/^$end\$/p" "$doc" | grep -E '^\| [0-9]+ \|' | while IFS= read -r row; do
    n=$(cut -d'|' -f2 <<< "$row" | tr -d ' ')
    section "$n" || echo "$row"
  done > "$WORK/rows.md"
  cat "$FIGURES" >> "$WORK/rows.md"
  { echo "$TABLE_HEAD"; sort -s -t'|' -k2,2n "$WORK/rows.md"; } > "$WORK/table.md"
  awk -v table="$WORK/table.md" -v b="$begin" -v e="$end" '
    $0 == b { print; while ((getline l < table) > 0) print l; skip = 1; next }
    $0 == e { skip = 0 }
    !skip { print }' "$doc" > "$WORK/doc.md"
  cp "$WORK/doc.md" "$doc"
  gw_log "figures written into $doc"
fi
