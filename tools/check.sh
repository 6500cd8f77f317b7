#!/bin/sh
# Builds the tarball and runs R CMD check --as-cran on it; fails on any ERROR or
# WARNING. Remote look-ups (CRAN incoming, URLs) are off: check machines reach
# only package registries.
set -eu
R="${R:-R}"
out="${CHECK_DIR:-check}"
rm -rf "${out}"
mkdir -p "${out}"
# The build knits the vignette into inst/doc (installing the package into a
# temporary library to do so), as a CRAN submission would.
"${R}" CMD build . >/dev/null
tarball=$(ls -t tevka_*.tar.gz | head -n 1)
mv "${tarball}" "${out}/"
cd "${out}"
_R_CHECK_CRAN_INCOMING_=false \
_R_CHECK_SYSTEM_CLOCK_=false \
_R_CHECK_CRAN_INCOMING_REMOTE_=false \
_R_CHECK_URLS_SHOW_301_STATUS_=false \
_R_CHECK_FORCE_SUGGESTS_=false \
  "${R}" CMD check --as-cran --no-manual "${tarball}" || true
log=tevka.Rcheck/00check.log
[ -f "${log}" ] || { echo "check: no log written" >&2; exit 1; }
status=$(grep '^Status:' "${log}" || true)
echo "check: ${status:-no status line}"
if [ -z "${status}" ] || echo "${status}" | grep -q -E 'ERROR|WARNING'; then
  exit 1
fi
