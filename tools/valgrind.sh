#!/bin/sh
# Runs tools/small-calls.R under valgrind's memcheck and fails on any invalid
# read or write, use of freed memory, or invalid free. (R itself is not
# compiled for valgrind, so only these error kinds are counted.)
set -eu
cd "$(dirname "$0")/.."
log=$(mktemp)
trap 'rm -f "${log}"' EXIT
R --vanilla --slave -d "valgrind --tool=memcheck --leak-check=no --track-origins=no --log-file=${log}" \
  -f tools/small-calls.R
errors=$(grep -c -E "Invalid (read|write|free)|Mismatched free|Source and destination overlap" "${log}" || true)
grep "ERROR SUMMARY" "${log}" | tail -n 1
if [ "${errors}" -ne 0 ]; then
  grep -B2 -A20 -E "Invalid (read|write|free)|Mismatched free|Source and destination overlap" "${log}" | head -n 80 >&2
  echo "valgrind: ${errors} invalid accesses" >&2
  exit 1
fi
echo "valgrind: no invalid read, write or free"
