#!/bin/sh
# Installs what building, testing and checking tevka need: Debian's prebuilt
# r-cran-* packages where apt is available and we are root, then CRAN (through
# R's configured repository) for anything still missing.
set -eu

DEBIAN_PACKAGES="r-cran-rcpp r-cran-future r-cran-future.apply r-cran-progressr r-cran-testthat r-cran-withr r-cran-callr r-cran-coda r-cran-mass r-cran-knitr r-cran-rmarkdown r-cran-posterior r-cran-bayesplot r-cran-generics r-cran-broom r-cran-loo r-cran-rstantools r-cran-pls r-cran-lintr r-cran-roxygen2 clang-format pandoc devscripts qpdf valgrind"
R_PACKAGES='c("Rcpp", "future", "future.apply", "progressr", "testthat", "withr", "callr", "coda", "MASS", "knitr", "rmarkdown", "posterior", "bayesplot", "generics", "broom", "loo", "rstantools", "lars", "pls")'

if command -v apt-get >/dev/null 2>&1 && [ "$(id -u)" = 0 ]; then
  missing=""
  for pkg in ${DEBIAN_PACKAGES}; do
    dpkg -s "${pkg}" >/dev/null 2>&1 || missing="${missing} ${pkg}"
  done
  if [ -n "${missing}" ]; then
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends ${missing}
  fi
fi

Rscript -e "
pkgs <- ${R_PACKAGES}
missing <- pkgs[!vapply(pkgs, requireNamespace, logical(1), quietly = TRUE)]
if (length(missing)) install.packages(missing)
still <- pkgs[!vapply(pkgs, requireNamespace, logical(1), quietly = TRUE)]
if (length(still)) stop('could not install: ', paste(still, collapse = ', '))
"
