# The ladder of inverse temperatures: the geometric ladder, and the ladder
# that tunes itself from two short pilot runs (one chain, and four tempered
# chains), down to a single chain when tempering buys nothing.

# Iterations of each pilot run, and those of them spent adapting the
# proposal scales before the draws that are measured.
pilot_iterations <- 300L
pilot_burn_in <- 100L
# Chains of the tempered pilot, and the most chains a tuned ladder gets.
pilot_chains <- 4L
max_tuned_chains <- 12L

# Geometric ladder from 1 with ratio 1 - 0.9 / sqrt(d), within [0.5, 0.95],
# for d = min(n, p): the chains temper the likelihood only, and the spread of
# the log-likelihood grows with the coefficients the data can pin, at most
# one per observation.
default_ladder <- function(d, n_temps) {
  ratio <- min(0.95, max(0.5, 1 - 0.9 / sqrt(d)))
  ratio^(seq_len(n_temps) - 1)
}

# The chains of a fit from its arguments: "auto" (tuned by pilots), a given
# ladder (n_temps its length when not given), the geometric ladder for
# n_temps chains, or by default a single chain: with the moves between twins,
# one chain gave as much precision per CPU second as four tempered chains, or
# more, on all but one cell of bench/accuracy.R (bench/README.md).
resolve_ladder <- function(inverse_temperatures, n_temps, d) {
  if (identical(inverse_temperatures, "auto")) {
    if (!is.null(n_temps)) {
      stop_arg("`n_temps` is chosen by `inverse_temperatures = \"auto\"`; leave it out, or give a ladder of your own.") # nolint: line_length_linter.
    }
    return(list(auto = TRUE, n_temps = pilot_chains,
                inverse_temperatures = default_ladder(d, pilot_chains)))
  }
  if (is.character(inverse_temperatures)) {
    stop_arg("`inverse_temperatures` must be \"auto\", NULL or numbers in (0, 1], not %s.",
             describe(inverse_temperatures))
  }
  if (is.null(inverse_temperatures)) {
    n_temps <- if (is.null(n_temps)) 1L else
      check_count(n_temps, "n_temps", min = 1, max = max_chains)
    inverse_temperatures <- default_ladder(d, n_temps)
  } else {
    n_temps <- if (is.null(n_temps)) length(inverse_temperatures) else
      check_count(n_temps, "n_temps", min = 1, max = max_chains)
    check_ladder(inverse_temperatures, n_temps)
  }
  list(auto = FALSE, n_temps = n_temps, inverse_temperatures = as.numeric(inverse_temperatures))
}

# Runs the two pilots and returns the settings with the chosen ladder, and
# what the choice rests on in settings$ladder.
tune_ladder <- function(x, y, settings) {
  tempered <- run_pilot(x, y, settings, settings$inverse_temperatures)
  single <- run_pilot(x, y, settings, 1)
  rejection <- 1 - tempered$swap_acceptance[1, ]
  exchanged <- !all(is.na(rejection))
  rejection[is.na(rejection)] <- 1
  cost <- c(single = monte_carlo_variance(single$pip_draws[[1]]),
            tempered = length(settings$inverse_temperatures) *
              monte_carlo_variance(tempered$pip_draws[[1]]))
  # Without a single exchange in the pilot (exchange_every beyond its length)
  # there is nothing to place chains by.
  chosen <- if (exchanged && cost[["tempered"]] < cost[["single"]]) {
    place_ladder(settings$inverse_temperatures, rejection)
  } else {
    1
  }
  with_ladder(settings, chosen, list(auto = TRUE, barrier = sum(rejection),
                                     pilot_rejection = rejection, pilot_cost = cost))
}

# One run of pilot_iterations on `ladder`, recording only inclusion
# probabilities, drawing from the session's random stream.
run_pilot <- function(x, y, s, ladder) {
  s <- with_ladder(s, ladder)
  s <- with_run_length(s, pilot_iterations, pilot_burn_in, 1L)
  s$keep_draws <- FALSE
  s$run_starts <- s$run_starts[, 1L, drop = FALSE]
  call_sampler_routine(x, y, s, sampler_options(s))
}

# The Monte Carlo variance of the mean inclusion probabilities of one run,
# summed over coefficients (batch means of batches of about sqrt(N) draws);
# Inf (nothing measured) with fewer than 2 draws.
monte_carlo_variance <- function(draws) {
  estimate <- batch_means(draws, "size")
  if (is.null(estimate)) return(Inf)
  sum(estimate$variance) / estimate$batches
}

# A ladder with equal exchange rejection between neighbours, from a ladder
# and its measured rejection rates: the cumulative rejection (the
# communication barrier, from the coldest chain) is interpolated linearly in
# log inverse temperature, and the number of chains K maximises the rate of
# round trips per chain, 1 / (K (2 + 2 sum r / (1 - r))), with every pair's
# rejection r = barrier / (K - 1).
place_ladder <- function(ladder, rejection) {
  barrier <- sum(rejection)
  if (!(barrier > 0)) return(1)
  chains <- 2:max_tuned_chains
  per_pair <- barrier / (chains - 1)
  rate <- ifelse(per_pair < 1, 1 / (chains * (2 + 2 * barrier / (1 - per_pair))), 0)
  if (!any(rate > 0)) {
    k <- max_tuned_chains
  } else {
    k <- chains[which.max(rate)]
  }
  cumulative <- c(0, cumsum(rejection))
  targets <- barrier * seq(0, 1, length.out = k)
  # Where the cumulative rejection is flat (pairs that always exchanged), the
  # hottest of the tied rungs, so that the ladder keeps the pilot's range.
  placed <- exp(stats::approx(cumulative, log(ladder), targets, ties = min)$y)
  placed[1] <- 1
  placed
}
