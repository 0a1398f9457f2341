# shellcheck shell=bash
# Sourced by the scripts that run apt with a private configuration
# (cmake/build-deps.sh for Debian's source packages, scripts/i686/setup-i686.sh
# for a backports package): the entries of that configuration are derived
# from the apt sources the machine already has (same archives, same keys), so
# /etc/apt is neither changed nor extended.
#
#   . scripts/apt-sources.sh
#   gw_derive_apt_sources <codename> <release|release-and-updates> <type> <suffix> <out dir>/<name>

# gw_apt_source_files: the machine's one-line list and its parts (*.list and
# *.sources), wherever apt-config says they are; one a line, existing ones only.
gw_apt_source_files() {
  local list parts f
  list=$(apt-config shell x Dir::Etc::SourceList/f | sed -n "s/^x='\(.*\)'$/\1/p")
  parts=$(apt-config shell x Dir::Etc::SourceParts/d | sed -n "s/^x='\(.*\)'$/\1/p")
  for f in "$list" "${parts%/}"/*.list "${parts%/}"/*.sources; do
    [ -r "$f" ] && [ -f "$f" ] && echo "$f"
  done
  return 0
}

# gw_derive_apt_sources <codename> <suites> <type> <suffix> <out>: writes the
# enabled binary ("deb") entries of the machine's sources for the release
# again, deb822 stanzas to <out>.sources and one-line entries to <out>.list.
# <suites> "release" keeps the suite <codename> only, "release-and-updates"
# also <codename>-* (updates, security); each kept entry gets the type <type>
# (deb or deb-src) and <suffix> appended to its suites. Entries left with no
# suite are dropped. False when nothing at all was kept.
gw_derive_apt_sources() {
  local codename=$1 suites=$2 type=$3 suffix=$4 out=$5 f
  local all=0
  [ "$suites" = release-and-updates ] && all=1
  : > "$out.sources"
  : > "$out.list"
  while IFS= read -r f; do
    case "$f" in
      *.sources)
        awk -v cn="$codename" -v all="$all" -v type="$type" -v suffix="$suffix" '
          function wanted(s) { return s == cn || (all && index(s, cn "-") == 1) }
          function flush(   i, j, n, parts, line, kept, binary, enabled) {
            if (nl == 0) return
            binary = 0; enabled = 1; kept = ""
            for (i = 1; i <= nl; i++) {
              if (tolower(L[i]) ~ /^enabled:[[:space:]]*no/) enabled = 0
              if (tolower(L[i]) ~ /^types:/) {
                if (L[i] ~ /[[:space:]]deb([[:space:]]|$)/) binary = 1
                L[i] = "Types: " type
              }
              if (tolower(L[i]) ~ /^suites:/) {
                line = L[i]; sub(/^[^:]*:[[:space:]]*/, "", line)
                n = split(line, parts, /[[:space:]]+/)
                for (j = 1; j <= n; j++) if (parts[j] != "" && wanted(parts[j])) kept = kept " " parts[j] suffix
                L[i] = "Suites:" kept
              }
            }
            if (binary && enabled && kept != "") {
              for (i = 1; i <= nl; i++) print L[i]
              print ""
            }
            nl = 0
          }
          /^#/ { next }
          /^[[:space:]]*$/ { flush(); next }
          { L[++nl] = $0 }
          END { flush() }
        ' "$f" >> "$out.sources"
        ;;
      *)
        # deb [options] URI SUITE COMPONENTS...
        awk -v cn="$codename" -v all="$all" -v type="$type" -v suffix="$suffix" '
          function wanted(s) { return s == cn || (all && index(s, cn "-") == 1) }
          $1 != "deb" { next }
          {
            i = 2
            if ($2 ~ /^\[/) { while (i < NF && $i !~ /\]$/) i++; i++ }
            s = i + 1
            if (!wanted($s)) next
            $s = $s suffix
            $1 = type
            print
          }
        ' "$f" >> "$out.list"
        ;;
    esac
  done < <(gw_apt_source_files)
  [ -s "$out.sources" ] || [ -s "$out.list" ]
}
