# Inputs found by tools/fuzz.R that once broke the call contract (see
# helper-contract.R); each must now keep it.

test_that("saved fuzz failures keep the call contract", {
  cases <- readRDS(test_path("fixtures", "fuzz-regressions.rds"))
  expect_gt(length(cases), 0)
  for (case in cases) {
    expect_null(run_contract_case(case), label = sprintf("%s case %d (%s)", case$target,
                                                         case$seed, case$problem))
  }
})
