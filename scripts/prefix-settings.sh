# shellcheck shell=bash
# Sourced: the registry settings of the project's two kinds of Wine prefix,
# in one place so they cannot drift apart (docs/wine.md explains each).
#   test     the tests' prefix (build/wineprefix, GW_WINEPREFIX): set for an
#            X display without a window manager, and for unattended runs
#   running  the prefix scripts/run.sh starts the application in: Wine's own
#            window management and decoration, for a desktop's window manager
# Both share the settings that decide what the program computes (dpi, the
# face standing in for the program's font, font smoothing); the fontconfig
# file that turns antialiasing off comes from scripts/wine-env.sh for both.
#
#   gw_prefix_settings KIND          the REGEDIT4 text to import
#   gw_prefix_expected_values KIND   "key|value|expected" lines read back
#                                    after the import ("" means absent)
#   gw_running_prefix                where the running prefix lives

# The face that stands in for "Lucida Console" where it is not installed:
# a monospace face, since a proportional fallback cuts glyphs out of the
# fixed-width cells. DejaVu Sans Mono comes with fonts-dejavu-core.
GW_MONO_FACE=${GW_MONO_FACE:-DejaVu Sans Mono}

gw_running_prefix() {
  echo "${GW_RUN_WINEPREFIX:-${XDG_DATA_HOME:-$HOME/.local/share}/glyphwright/wineprefix}"
}

gw_prefix_settings() {
  case $1 in
    test | running) ;;
    *) echo "gw_prefix_settings: unknown prefix kind '$1'" >&2; return 1 ;;
  esac
  cat << REG
REGEDIT4

[HKEY_CURRENT_USER\\Control Panel\\Desktop]
"LogPixels"=dword:00000060
"FontSmoothing"="0"

[HKEY_CURRENT_CONFIG\\Software\\Fonts]
"LogPixels"=dword:00000060

[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]
"Lucida Console"="$GW_MONO_FACE"
REG
  if [ "$1" = running ]; then
    # Removed rather than set: Wine's defaults (managed and decorated) let
    # the desktop's window manager frame, move, minimise and close windows.
    cat << REG

[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]
"Decorated"=-
"Managed"=-
REG
    return 0
  fi
  cat << REG

[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]
"Decorated"="N"
"Managed"="N"

[HKEY_CURRENT_USER\\Software\\Wine\\WineDbg]
"ShowCrashDialog"=dword:00000000

[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\AeDebug]
"Debugger"=""
"Auto"="1"
REG
}

gw_prefix_expected_values() {
  local managed=N
  [ "$1" = running ] && managed=
  cat << VALUES
HKCU\\Control Panel\\Desktop|LogPixels|0x60
HKCU\\Software\\Wine\\Fonts\\Replacements|Lucida Console|$GW_MONO_FACE
HKCU\\Software\\Wine\\X11 Driver|Managed|$managed
VALUES
}
