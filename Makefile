# Developer entry points. `make demo` and `make test` are the README's two
# commands; both install what they need first.
R ?= R
RSCRIPT ?= Rscript

.PHONY: deps install demo test check docs clean bench

deps:
	sh tools/install-deps.sh

install: deps
	$(R) CMD INSTALL --preclean --no-multiarch .

demo: install
	$(RSCRIPT) tools/demo.R

test: install
	$(RSCRIPT) -e 'testthat::test_dir("tests/testthat", package = "tevka", load_package = "installed", stop_on_failure = TRUE)'

check: deps
	sh tools/check.sh

docs:
	$(RSCRIPT) -e 'roxygen2::roxygenise(load_code = roxygen2::load_source)'

clean:
	sh cleanup
	rm -rf check tevka_*.tar.gz

bench: install
	$(RSCRIPT) bench/benchmark.R
