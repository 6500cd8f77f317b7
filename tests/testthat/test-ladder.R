# The ladder that tunes itself: placement for equal exchange rejection, the
# number of chains, the choice of a single chain, and reproducibility of a
# tuned fit.

test_that("placed ladders have equal rejection between neighbours", {
  cases <- list(
    "uneven rejection" = list(ladder = 0.8^(0:3), rejection = c(0.1, 0.5, 0.3)),
    "a large barrier" = list(ladder = 0.7^(0:5), rejection = c(0.6, 0.7, 0.8, 0.9, 0.9)),
    "one pair" = list(ladder = c(1, 0.5), rejection = 0.2),
    "a pair that always exchanges" = list(ladder = 0.8^(0:3), rejection = c(0, 0.4, 0.4)),
    "the hottest pair always exchanges" = list(ladder = 0.8^(0:3), rejection = c(0.4, 0.4, 0))
  )
  for (name in names(cases)) {
    case <- cases[[name]]
    placed <- tevka:::place_ladder(case$ladder, case$rejection)
    k <- length(placed)
    expect_identical(placed[1], 1, info = name)
    expect_true(all(diff(placed) < 0), info = name)
    expect_equal(placed[k], min(case$ladder), info = name)
    # Rejection accumulated along the old ladder, read at the new rungs.
    cumulative <- approx(log(case$ladder), c(0, cumsum(case$rejection)), log(placed))$y
    expect_equal(diff(cumulative), rep(sum(case$rejection) / (k - 1), k - 1), info = name)
    # More chains than this would lower the round-trip rate per chain.
    rate <- function(k) {
      r <- sum(case$rejection) / (k - 1)
      if (r >= 1) 0 else 1 / (k * (2 + 2 * sum(case$rejection) / (1 - r)))
    }
    expect_true(all(rate(k) >= vapply(2:12, rate, 0)), info = name)
  }
  expect_identical(tevka:::place_ladder(0.8^(0:3), c(0, 0, 0)), 1)
})

test_that("a tuned ladder is chosen by pilots and reproduces under set.seed", {
  d <- known_answer_data(n = 60)
  tuned <- function() {
    set.seed(21)
    mom_pt(y ~ ., data = d, inverse_temperatures = "auto", n_iter = 400, burn_in = 100,
           n_runs = 2)
  }
  first <- tuned()
  expect_identical(tuned(), first)
  s <- first$settings
  expect_identical(s$n_temps, length(s$inverse_temperatures))
  expect_identical(s$inverse_temperatures[1], 1)
  expect_true(s$ladder$auto)
  expect_named(s$ladder$pilot_cost, c("single", "tempered"))
  expect_length(s$ladder$pilot_rejection, 3)
  expect_output(print(summary(first)), "Ladder: ")
  # A pilot that never exchanges gives nothing to place chains by.
  set.seed(21)
  rare <- mom_pt(y ~ ., data = d, inverse_temperatures = "auto", exchange_every = 1000,
                 n_iter = 400, burn_in = 100, n_runs = 2)
  expect_identical(rare$settings$n_temps, 1L)
})
