# shellcheck shell=bash
# Sourced: the environment every Wine command of this project runs in.
#
#   [GW_WINEPREFIX=DIR] . scripts/wine-env.sh
#
#   GW_WINEPREFIX  the Wine prefix (default build/wineprefix in the repository)
#   GW_WINEDEBUG   Wine's debug channels (default -all: no noise in test output)
_gw_scripts=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
_gw_repo=$(dirname "$_gw_scripts")

export WINEPREFIX=${GW_WINEPREFIX:-$_gw_repo/build/wineprefix}
export WINEARCH=win64
export WINELOADER=/usr/lib/wine/wine64
export WINESERVER=/usr/lib/wine/wineserver64
export WINEDEBUG=${GW_WINEDEBUG:--all}
# No Mono or Gecko install prompts; no menu entries written into $HOME.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# Bi-level glyphs: antialiasing follows fontconfig, not the Wine registry.
export FONTCONFIG_FILE=$_gw_scripts/fonts.conf

unset _gw_scripts _gw_repo
