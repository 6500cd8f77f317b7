#!/bin/sh
# Builds tevka with AddressSanitizer and UndefinedBehaviorSanitizer into a
# private library and runs the test suite and a short fuzz run under them.
# Any sanitizer report stops the process, and this script fails.
#   sh tools/sanitize.sh [fuzz calls, default 1500]
set -eu
calls="${1:-1500}"
top=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "${work}"' EXIT
lib="${work}/lib"
mkdir -p "${lib}"

# configure still appends -ffp-contract=off after these flags.
cat > "${work}/Makevars" <<'MK'
CXXFLAGS = -g -O1 -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=undefined
LDFLAGS = -fsanitize=address,undefined
MK
cp -R "${top}" "${work}/src"
cd "${work}/src"
sh cleanup
R_MAKEVARS_USER="${work}/Makevars" R CMD INSTALL --no-test-load --library="${lib}" . > "${work}/install.log" 2>&1 || {
  cat "${work}/install.log"; exit 1; }
grep -q -- "-fsanitize=address,undefined" "${work}/install.log" || {
  echo "sanitize: the sanitizer flags did not reach the compiler" >&2; exit 1; }

asan=$(g++ -print-file-name=libasan.so)
export LD_PRELOAD="${asan}"
# R keeps much of its memory until exit, so leak reports would be noise; huge
# requests must fail as R errors rather than abort.
export ASAN_OPTIONS="detect_leaks=0:halt_on_error=1:abort_on_error=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export R_LIBS="${lib}"
export NOT_CRAN=true

Rscript -e 'stopifnot(grepl(Sys.getenv("R_LIBS"), find.package("tevka"), fixed = TRUE))'
status=0
Rscript -e 'testthat::test_dir("tests/testthat", package = "tevka", load_package = "installed", stop_on_failure = TRUE)' \
  > "${work}/tests.log" 2>&1 || status=1
tail -n 5 "${work}/tests.log"
Rscript tools/fuzz.R --calls "${calls}" --no-huge --seed 5 > "${work}/fuzz.log" 2>&1 || status=1
tail -n 1 "${work}/fuzz.log"
if grep -E "ERROR: AddressSanitizer|runtime error:" "${work}/tests.log" "${work}/fuzz.log"; then
  echo "sanitize: sanitizer reports found" >&2
  status=1
fi
if [ "${status}" -ne 0 ]; then
  echo "sanitize: FAILED" >&2
  tail -n 60 "${work}/tests.log" "${work}/fuzz.log" >&2
  exit 1
fi
echo "sanitize: tests and fuzz run clean, no AddressSanitizer or UndefinedBehaviorSanitizer report"
