# The posterior of the pair swap and of the model move against the exact one
# on a design where the
# response is explained by either of two pairs of predictors, each pair only
# together (its difference carries the signal): a model between the two has
# one member of each pair and fits badly. Two predictors of noise make the
# choice of the pair that comes in a real one.

two_pair_design <- function() {
  set.seed(4)
  n <- 40
  z <- rnorm(n)
  u <- rnorm(n)
  v <- rnorm(n)
  z2 <- z + 0.05 * rnorm(n)
  X <- cbind(u + 0.5 * z, u - 0.5 * z, v + 0.5 * z2, v - 0.5 * z2, rnorm(n), rnorm(n))
  list(X = X, y = 1.2 * z + rnorm(n))
}

test_that("pair swaps and model moves sample the exact posterior of two pairs", {
  d <- two_pair_design()
  s <- list(nu = Inf, sigma2 = 1, spike_sd = 0.05, tau = 0.5, w = 0.5, sigma_floor = 0.01,
            sigma_scale = 1)
  learnt <- list(learn_sigma2 = TRUE, sigma_floor = s$sigma_floor, sigma_scale = s$sigma_scale,
                 learn_inclusion = TRUE, inclusion_prior_a = 1, inclusion_prior_b = 1)
  cases <- list(
    list(learn = "none", options = list(pair_swaps = 1L, informed_jumps = TRUE)),
    list(learn = "scale and inclusion", options = c(list(pair_swaps = 1L, informed_jumps = TRUE),
                                                    learnt)),
    list(learn = "none", options = list(model_moves = 1L)),
    list(learn = "scale and inclusion", options = c(list(model_moves = 1L), learnt)),
    # Two candidates of up to six out, so that the subset's chance enters the
    # test; ten attempts, so that the model move and not the others sets the
    # posterior, which a wrong chance then shifts.
    list(learn = "none", options = list(model_move_candidates = 2L, model_moves = 10L)),
    list(learn = "scale and inclusion",
         options = c(list(model_move_candidates = 2L, model_moves = 10L), learnt)))
  exact_of <- lapply(c(none = "none", learnt = "scale and inclusion"), function(learn) {
    stats::setNames(exact_by_patterns(d$X, d$y, s, learn), paste0("x", 1:6))
  })
  # Both pairs carry weight, so that a sampler stuck with one would fail.
  for (exact in exact_of) expect_gt(min(exact[1:4]), 0.3)
  for (case in cases) {
    exact <- exact_of[[if (case$learn == "none") "none" else "learnt"]]
    set.seed(11)
    by_run <- exact_check_runs(d$X, d$y, s, large_jump_prob = 0.5, options = case$options)
    expect_runs_near_exact(by_run, exact, sprintf("two pairs, %s, learnt %s",
                                                  names(case$options)[1], case$learn))
  }
})
