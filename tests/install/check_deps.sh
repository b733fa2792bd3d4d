#!/usr/bin/env bash
# Every command that packaging and the install tests run comes from a package
# that a minimal Debian 12 has (priority "required") or that
# scripts/install-deps installs (named there or a direct dependency of one
# named there). The machine running the tests has far more installed, so a
# missing name only shows on a fresh system; this check shows it here.
#
#   check_deps.sh INSTALL_DEPS
set -uo pipefail

install_deps=$1
# cpack -G DEB: file and dpkg-shlibdeps for the dependencies, readelf and
# objcopy for stripping; check_install.sh: the rest.
commands=(file dpkg-shlibdeps readelf objcopy strip ldd dpkg-deb apt-cache gzip
  identify import xdotool Xvfb desktop-file-validate appstreamcli cmake cpack)

# The names in the packages=( ... ) list, comments left out.
listed=$(sed -n '/^packages=(/,/^)/p' "$install_deps" | sed 's/#.*//; s/packages=(//; s/)//' | tr -s ' \t' '\n\n' | sed '/^$/d')
allowed=$listed
for p in $listed; do
  deps=$(dpkg-query -W -f='${Depends}, ${Pre-Depends}' "$p" 2>/dev/null | tr ',|' '\n\n' | sed 's/(.*//; s/:any//; s/ //g')
  allowed+=$'\n'$deps
done

failures=0
for c in "${commands[@]}"; do
  path=$(command -v "$c") || { echo "FAIL: $c is not installed here"; failures=$((failures + 1)); continue; }
  path=$(readlink -f "$path")
  owner=$(dpkg-query -S "$path" 2>/dev/null || dpkg-query -S "${path#/usr}" 2>/dev/null)
  owner=${owner%%:*}
  [ -n "$owner" ] || { echo "FAIL: no package owns $path ($c)"; failures=$((failures + 1)); continue; }
  [ "$(dpkg-query -W -f='${Priority}' "$owner")" = required ] && continue
  grep -qx -- "$owner" <<<"$allowed" && continue
  echo "FAIL: $c comes from $owner, which install-deps does not install"
  failures=$((failures + 1))
done
[ "$failures" -eq 0 ] || exit 1
echo ok
