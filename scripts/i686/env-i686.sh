# shellcheck shell=bash
# Sourced: the environment of the 32-bit Wine runs. The same settings as the
# 64-bit runs (scripts/wine-env.sh), with the 32-bit loader and prefix.
#
#   . scripts/i686/env-i686.sh
#
#   GW_I686_WINEPREFIX  the win32 prefix (default build/i686/wineprefix)
#   GW_I686_TOOLS       where setup-i686.sh puts the i386 emulator
#                       (default /usr/local/lib/glyphwright-i686)
# 32-bit Linux programs cannot run on these kernels; Wine's 32-bit loader runs
# under the qemu-i386 emulator inside a private user namespace (see
# in-namespace.sh), while the wineserver stays the native 64-bit one.
_gw_i686_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$_gw_i686_dir/../wine-env.sh"

export WINEPREFIX=${GW_I686_WINEPREFIX:-$(cd "$_gw_i686_dir/../.." && pwd)/build/i686/wineprefix}
export WINEARCH=win32
export WINELOADER=/usr/lib/wine/wine
# wineserver64 serves 32-bit clients as well, and needs no emulation.
export WINESERVER=/usr/lib/wine/wineserver64
GW_I686_TOOLS=${GW_I686_TOOLS:-/usr/local/lib/glyphwright-i686}
# shellcheck disable=SC2034 # used by the scripts that source this file
GW_I686_QEMU=$GW_I686_TOOLS/qemu-i386

unset _gw_i686_dir
