# Developer entry points. `make demo` and `make test` are the README's two
# commands; both install what they need first.
R ?= R
RSCRIPT ?= Rscript

.PHONY: deps install demo test check docs lint clean bench fuzz fuzz-quick fuzz-interface sanitize gctorture valgrind valgrind-tests hardening

deps:
	sh tools/install-deps.sh

# The sources compile in parallel, one job per core.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

# Installs what a user's install from a tarball installs, the built vignette
# included (so that vignette("tevka") finds it): `R CMD build` knits the
# vignette, against a copy of the package it installs in a temporary library,
# and the tarball, built in a temporary directory removed afterwards, is
# installed. Without pandoc the vignette is left out, with a message.
install: deps
	@set -e; \
	src=$$(pwd); tmp=$$(mktemp -d); trap 'rm -rf "$$tmp"' EXIT; \
	vignettes=; \
	if ! $(RSCRIPT) -e 'quit(status = !rmarkdown::pandoc_available("1.12.3"))' >/dev/null 2>&1; then \
	  echo "pandoc (or rmarkdown) not found: installing tevka without its vignette (install pandoc to have it)"; \
	  vignettes=--no-build-vignettes; \
	fi; \
	(cd "$$tmp" && MAKEFLAGS=-j$(JOBS) $(R) CMD build $$vignettes "$$src"); \
	MAKEFLAGS=-j$(JOBS) $(R) CMD INSTALL --no-multiarch "$$tmp"/tevka_*.tar.gz

demo: install
	$(RSCRIPT) tools/demo.R

TEST_COMMAND = testthat::test_dir("tests/testthat", package = "tevka", load_package = "installed", stop_on_failure = TRUE)

test: install
	NOT_CRAN=true $(RSCRIPT) -e '$(TEST_COMMAND)'

check: deps
	sh tools/check.sh

docs:
	$(RSCRIPT) -e 'roxygen2::roxygenise(load_code = roxygen2::load_source)'

# R code against .lintr, C++ against .clang-format; any finding fails.
lint:
	$(RSCRIPT) -e 'l <- lintr::lint_dir("."); print(l); quit(status = length(l) > 0)'
	clang-format --dry-run -Werror src/*.cpp src/*/*.cpp src/*/*.h bench/*.cpp

clean:
	sh cleanup
	rm -rf check tevka_*.tar.gz

bench: install
	$(RSCRIPT) bench/benchmark.R

# Hardening. Quick checks (run by CI): fuzz-quick, sanitize, gctorture, valgrind.
# Slower ones: fuzz (60000 calls), valgrind-tests (the whole suite under memcheck).
fuzz-quick: install
	sh -c 'ulimit -v 4000000; $(RSCRIPT) tools/fuzz.R --calls 3000 --seed 1'

fuzz: install
	sh -c 'ulimit -v 4000000; for seed in 1 2 3; do $(RSCRIPT) tools/fuzz.R --calls 20000 --seed $$seed || exit 1; done'

# What a user calls: mom_pt() and the methods of its fits, 2000 random calls.
fuzz-interface: install
	$(RSCRIPT) tools/fuzz-interface.R 2000 1

sanitize: deps
	sh tools/sanitize.sh 1500

gctorture: install
	$(RSCRIPT) tools/small-calls.R --gctorture

valgrind: install
	sh tools/valgrind.sh

valgrind-tests: install
	NOT_CRAN=true R --vanilla --slave -d "valgrind --tool=memcheck --leak-check=no" -e '$(TEST_COMMAND)'

hardening: fuzz-quick sanitize gctorture valgrind
