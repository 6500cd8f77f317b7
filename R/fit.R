# The fitting function: the generic, the formula method (model frame, design)
# and the default method as named steps (checks, scaling, error and proposal
# scales, sampling with run-length doubling), and the fit object; the
# settings are built in settings.R, the announcement of a long fit and the
# warnings at its end come from timing.R and fit-warnings.R.

#' Bayesian variable selection with Student-t errors and a moment prior
#'
#' Fits the linear regression \eqn{y = \alpha + X\beta + \varepsilon} with
#' Student-t errors and, on each coefficient, a two-component prior: a narrow
#' normal *spike* at zero (the predictor is out) mixed with a non-local
#' moment (MOM) *slab* that keeps its mass away from zero (the predictor is
#' in). A Metropolis sampler (one coefficient at a time, moves between
#' strongly correlated predictors and, when asked for, parallel tempering)
#' explores the posterior and records, for every coefficient, the posterior
#' probability that it belongs to the slab: its *inclusion probability*.
#'
#' The intercept \eqn{\alpha} is a parameter of the model with a flat prior,
#' sampled with the slopes under the Student-t likelihood in every chain (see
#' "The intercept"). The predictors are centred at their means and, with
#' `standardize = TRUE` (the default), scaled to unit standard deviation; the
#' response is divided by its standard deviation without its outliers: over
#' the observations whose least-squares residuals lie within 5 median
#' absolute deviations ([stats::mad()]) of their median (with more
#' predictors than observations, whose values do), so that `spike_sd` and
#' `tau` are on the scale of standardised effects (change in standard
#' deviations of `y` per standard deviation of a predictor) and the defaults
#' mean the same thing for every data set. Outliers in the response would
#' otherwise widen the scale and shrink every standardised effect against
#' the slab; for data without them this is the ordinary standard deviation
#' (Student-t errors with 3 degrees of freedom leave about 1% of the rows
#' out of it). Coefficients are always reported on the original scale.
#'
#' Measurements cited below as `bench/...` are in the source package's
#' benchmark directory (not installed): its `README.md` has the reports and
#' the command that reproduces each.
#'
#' @section The intercept:
#' Every chain updates the intercept once per iteration, after its other
#' coefficient moves and before the error scale, by a random-walk Metropolis
#' step (adapted during burn-in, tempered like the rest) that shifts every
#' residual. Its prior is normal, centred where the response is, with a
#' standard deviation of 1000 times the response's (without outliers): flat
#' wherever a likelihood can put the intercept, so the answer does not
#' depend on where the response is centred, and proper, so that a chain that
#' tempers the likelihood far down (see "Tempering") still samples a proper
#' distribution rather than drifting off with the intercept. Each run
#' starts it at the median of the least-squares residuals (at the response's
#' median when there are too many predictors for least squares), a level
#' that outliers in the response hardly move. Its draws are in
#' `fit$draws$intercept_draws` (on the sampler's scale) and in the
#' `(Intercept)` column of [as.matrix.mom_pt()], so [confint.mom_pt()],
#' [vcov.mom_pt()], `tidy()`, [log_lik()] and the intervals and `se.fit` of
#' [predict.mom_pt()] include its uncertainty; its acceptance rate is in the
#' summary's chain table.
#'
#' @section Outliers and leverage:
#' Student-t errors protect the selection against outliers in the response
#' (vertical outliers): an observation far from the fit gets little weight,
#' and with the robust centre and scale above it moves neither the intercept
#' nor the prior's scale. They do not protect against bad leverage points,
#' observations that are extreme in the predictors as well: such a point can
#' pull a slope towards itself at a small residual, so its error is not
#' large and the heavy tails do not discount it. Screen the predictors for
#' those first, for example with the diagnostics of `robustbase::lmrob()`
#' (its robustness weights) or with hat values ([stats::hatvalues()] of an
#' [lm()] fit), and think about whether such rows belong in the model.
#'
#' Each run moves `n_temps` chains (by default one) at the inverse
#' temperatures `inverse_temperatures`; only the first chain (inverse
#' temperature 1) samples the posterior and is recorded, the hotter ones help
#' it move between modes by exchanging states with it. Several independent runs
#' (`n_runs`) start from different places, so their agreement can be checked
#' with [summary.mom_pt()] or with coda through [as.mcmc.list.mom_pt()].
#' Strongly correlated predictors get moves of their own (see "Correlated
#' predictors" below), and the ladder of chains can tune itself (see
#' "Tempering").
#'
#' All randomness comes from R's generator: a fit reproduces exactly after
#' the same [set.seed()].
#'
#' @section The error scale:
#' With `sigma2 = NULL` (the default) the scale \eqn{\sigma} of the errors is
#' a parameter of the model. Every chain updates \eqn{\log\sigma^2} once per
#' iteration, after its coefficients, by a random-walk Metropolis step
#' (adapted during burn-in, tempered like the rest), starting from a robust
#' estimate: the median absolute deviation of the least-squares residuals
#' over `qt(0.75, nu)`, which a few outliers in the response hardly move. Its prior is
#' \deqn{p(\sigma) \propto \frac{1}{1 + (\sigma/s)^2}
#'   \exp\{-(\sigma_0/\sigma)^2\},}
#' with \eqn{s} = `sigma_prior["scale"]` and \eqn{\sigma_0} =
#' `sigma_prior["floor"]` times the robust spread of the response (its
#' median absolute deviation, `mad()`). Above a few multiples of the floor
#' this is a half-Cauchy prior of scale \eqn{s}: weakly informative, heavy
#' tailed, the usual choice for a scale. The floor matters when a set of
#' coefficients can fit the data exactly (always possible when there are at
#' least as many predictors as observations): the likelihood then grows like
#' \eqn{\sigma^{-n}} as \eqn{\sigma \to 0}, and without the floor the
#' posterior would put mass on ever smaller scales and interpolating fits. The
#' factor \eqn{\exp\{-(\sigma_0/\sigma)^2\}} vanishes faster than any
#' power of \eqn{\sigma}, so the posterior, raised to any inverse
#' temperature \eqn{c > 0} as the tempered chains see it, stays proper:
#' \eqn{(\sigma^{-n} e^{-(\sigma_0/\sigma)^2})^c \to 0}. The default
#' floor, 1% of the response's spread, says that errors below a hundredth of
#' the response's variation are implausible; it has almost no effect on
#' scales above 3% of the spread.
#'
#' @section Learnt tails:
#' With `nu = NULL` (the default) the degrees of freedom \eqn{\nu} of the
#' Student-t errors are a parameter of the model too: the data say how heavy
#' the tails are, from nearly normal (large \eqn{\nu}) to Cauchy-like
#' (\eqn{\nu} near 1). Learnt tails predicted better than the fixed
#' \eqn{\nu = 4} of earlier versions on every design of `bench/robust.R`
#' but one, where the two were level: by 14 in the expected log predictive
#' density of leave-one-out cross-validation on the diabetes data (normal
#' errors, learnt \eqn{\nu} about 35), 8 on Boston (\eqn{\nu} about 2.3)
#' and 9 to 57 on data with 5-15% outliers in the response (\eqn{\nu} of
#' 1.1 to 1.8), for 10-25% more time. Fix `nu` (4 is a common robust choice)
#' to compare with an earlier fit or to save that time.
#' Their prior is the Gamma(2, 0.1) of \enc{Juárez}{Juarez} and Steel (2010),
#' brms's default for \eqn{\nu}: mean about 20, mode 10, about 9% of its
#' mass below 5 and 9% above 40. A proper prior is needed: the likelihood
#' flattens towards that of normal errors as \eqn{\nu} grows, so that a flat
#' prior would leave the posterior improper. As in brms it is truncated to
#' \eqn{\nu > 1}, where the errors have a mean: \eqn{\alpha + X\beta} is then
#' the mean response, as the intercept, the fitted values and the credible
#' intervals of [predict.mom_pt()] take it to be. `nu_prior` sets its shape
#' and rate.
#'
#' Every chain updates \eqn{\phi = \log(\nu - 1)}{phi = log(nu - 1)} once per
#' iteration, as the last move of its turn (after its coefficients, the error
#' scale and, when it is learnt, the prior inclusion probability), by a
#' random-walk Metropolis step with the Jacobian of
#' \eqn{\nu = 1 + e^{\phi}}{nu = 1 + exp(phi)} in its prior, adapted during
#' burn-in and tempered like the rest. Every run starts at \eqn{\nu = 4}, as
#' does the robust start of the error scale (see "The error scale"). A
#' proposal evaluates the \eqn{n} error terms afresh, about the cost of one
#' coordinate update: 2% of an iteration at \eqn{n = 200}, \eqn{p = 50} with
#' four chains (`bench/degrees-of-freedom.R`). The draws are in
#' `fit$draws$nu_draws`, the column `nu` of [as.matrix.mom_pt()] and its
#' conversions; [summary.mom_pt()] shows the posterior mean and interval, and
#' the prediction intervals of [predict.mom_pt()] use each draw's \eqn{\nu}.
#'
#' @section Correlated predictors:
#' When two predictors are strongly correlated the data support "the first
#' in, the second out" about as well as the reverse, and an update of one
#' coefficient at a time can only pass between the two through "both in"
#' (penalised twice by the moment prior) or "both out" (a worse fit). For
#' every pair whose correlation exceeds `twin_threshold` in magnitude, each
#' chain therefore also proposes, after its coordinate updates, to exchange
#' the pair's coefficients (with a change of sign for a negative
#' correlation), and then to shift an amount from one to the other along the
#' ridge of equal fit (a normal step of sd `tau`, widened by the chain's
#' temperature). Both proposals are symmetric and accepted by the tempered
#' Metropolis rule, so the posterior is unchanged; each costs about one
#' coordinate update. With fewer predictors than observations every pair is
#' moved at every iteration, so that a pair also leaves "both out" by a
#' shift. From as many predictors as observations on, only pairs of which at
#' least one predictor is in (its inclusion probability given its value
#' above 1/2) are moved, and a proposal that would leave both out is
#' rejected: the moves join only states where one of the pair is in, which
#' keeps them exact, and the many pairs of spikes at thousands of predictors
#' cost nothing. The exchange
#' and the shift are scaled by the ratio of the two columns' spreads, so
#' that they keep the fit also for predictors
#' on different scales (`standardize = FALSE`). When more than `p` pairs
#' qualify, the `p` most correlated get the moves. Their acceptance rates
#' are in the summary's chain table. With fewer than two predictors, or no
#' pair above the threshold, there is nothing to do.
#'
#' @section Tempering:
#' A chain at inverse temperature \eqn{t < 1} samples the likelihood to the
#' power \eqn{t} times the untempered prior (a power posterior): every move's
#' acceptance test weighs the change in log-likelihood by \eqn{t} and the
#' change in the priors in full, and an exchange between neighbouring chains
#' compares their log-likelihoods only. Tempering the whole posterior instead
#' would also spread the priors of the coefficients that are out, whose sum
#' at thousands of predictors varies between draws far more than the
#' log-likelihood: on riboflavin (\eqn{p = 4088}) five chains on the ladder
#' \eqn{0.8^{0:4}} made no exchange in any run with the whole posterior
#' tempered, and 12-62% of the time between every pair with the likelihood
#' tempered (`bench/README.md`, "Many more predictors than observations"). The first
#' chain, at 1, samples the posterior either way.
#'
#' `inverse_temperatures = "auto"` lets two short pilot runs (300
#' iterations, the last 200 measured) choose the ladder: one with a single
#' chain and one with four tempered chains on the geometric ladder. Tempering
#' is kept only if its Monte Carlo variance of the inclusion probabilities
#' (batch means), times its four-fold work, is below the single chain's;
#' then the chains are placed so that every neighbouring pair rejects
#' exchanges equally often, the pilot's rejection rates being interpolated
#' along the ladder, and their number maximises the rate of round trips per
#' chain given the ladder's communication barrier (the sum of the rejection
#' rates), at most 12. Otherwise, or when the pilot made no exchange, one
#' chain is used. The pilots run their 300 iterations whatever `n_iter` is,
#' and draw from the session's
#' random stream before the runs, so a tuned fit reproduces under
#' [set.seed()] like any other; the choice is shown by [summary.mom_pt()].
#'
#' @section Informed jumps:
#' A coefficient moves between spike and slab by a *jump*. With
#' `informed_jumps = TRUE` (the default) the jump is drawn from an
#' approximation of the coefficient's conditional posterior, built from the
#' chain's residuals in one pass over the observations: the likelihood of
#' \eqn{\beta_j} with the others fixed is approximated by a normal (exact for
#' normal errors; for Student-t errors with the iteratively reweighted
#' least-squares weights at the current residuals), combined with the spike
#' (a normal) and with the moment slab (whose product with a normal has a
#' closed-form normaliser and an exact sampler with acceptance 1/2); the
#' component is chosen by its marginal likelihood times its prior weight,
#' the value drawn from it. The jump is accepted by exact
#' Metropolis-Hastings, with the reverse proposal built from the proposed
#' state, so the posterior is unchanged. Such jumps are accepted nearly
#' always where blind ones (a normal step of sd `tau` from the current
#' value) are accepted a few times in a hundred. On a design with 71
#' observations, 500 predictors and five effects (`bench/informed.R`), the
#' run-to-run spread of the noise predictors' inclusion probabilities fell
#' 3 to 4 times against blind jumps, at about the same cost per iteration;
#' the default `large_jump_prob = 0.5` makes half the updates jumps.
#'
#' @section Predictor swaps:
#' Moves of one coefficient at a time, informed or not, can hardly leave a
#' model where predictor A explains what predictor B would explain about as
#' well: taking A out alone, or bringing B in alone, is far downhill. With
#' `predictor_swaps = m` each chain, after its other coefficient moves, makes
#' `m` attempts per iteration to do both at once. A predictor that is in
#' (its coefficient more likely from the slab than from the spike), chosen
#' uniformly, is drawn into the spike from its informed proposal (see
#' "Informed jumps"); at that state one predictor that is out is chosen with
#' probability proportional to its informed proposal's chance of the slab,
#' so mostly one that explains what the first did, and drawn from the slab.
#' The pair is accepted by exact Metropolis-Hastings, the reverse move (the
#' same steps from the proposed state, through the same state in between)
#' in the ratio, so the posterior is unchanged. An attempt costs one pass
#' over the data (every observation of every predictor that is out): about
#' 2 ms at 71 observations and 4000 predictors, where an iteration without
#' swaps takes about 12 ms. The summary's chain table shows
#' `predictor_swap_acceptance`, the share of attempts accepted (an attempt
#' while no predictor is in is not made, nor counted; one whose spike draw
#' is still in, or whose slab draw is still out, is rejected). The spike
#' draw is made where the predictor still explains its share of the data,
#' which pulls it towards its effect: against a narrow spike (the default
#' with many predictors) it stays in the spike, but with a wide one and
#' many observations it mostly lands in the slab and the attempt is
#' rejected; swaps are meant for many predictors. By default
#' (`predictor_swaps = NULL`) each chain makes 5 attempts per iteration when
#' there are at least as many predictors as observations and none otherwise:
#' on the simulated \eqn{n = 71}, \eqn{p = 4000} design of
#' `bench/swaps.R` five attempts bring the largest run-to-run sd of an
#' inclusion probability at 600 iterations from 0.50 to 0.07, at about 10 ms
#' per iteration; with fewer predictors than observations the default spike
#' is wider and attempts are mostly rejected, as said above.
#'
#' @section Moves between models:
#' The swaps above change one predictor and carry the others' coefficients
#' as they are. Two further moves change the set of predictors that are in
#' and redraw coefficients with it, each an exact Metropolis-Hastings step
#' whose acceptance rests on the two endpoints alone, never on the states
#' between them.
#'
#' With `pair_swaps = m` each chain makes `m` attempts per iteration to take
#' two predictors out and bring two in: the two that leave are chosen
#' uniformly among those in and drawn into the spike; the first newcomer is
#' chosen by its chance of the slab where they left, the second by the
#' evidence of the pair given the first (both orders counted), and the two
#' are drawn jointly from a normal approximation of their conditional. It is
#' meant for predictors that explain the response only together, as pairs
#' of genes do in riboflavin.
#'
#' With `model_moves = m` each chain makes `m` attempts per iteration to add
#' a predictor, delete one, swap one for another or swap a pair for a pair
#' (one of the kinds the current set allows, uniformly), each choice made
#' in proportion to the approximate evidence of the set it leads to: the
#' coefficients of that set integrated under the normal approximation that
#' the Student-t weights, the error scale and the prior inclusion give. Every
#' coefficient of the new set is then drawn jointly from that approximation,
#' so the coefficients that stay adjust to the newcomer in the same step,
#' as they would in a sampler over models. The move's acceptance rates by
#' kind are `model_add_acceptance`, `model_delete_acceptance`,
#' `model_swap_acceptance` and `model_pair_swap_acceptance` in the summary's
#' chain table; sets of more than 40 predictors are left to the other moves.
#' An attempt scores each candidate that could come in, at the cost of one
#' pass over that predictor's column per set it is scored for (once for an
#' addition, twice for a swap, six times for a pair swap; a deletion scores
#' the sets less each predictor that is in, and its reverse the candidates).
#' With
#' `model_move_candidates = k` the candidates of each attempt are `k` of the
#' predictors that are out, drawn uniformly at random (the test accounts for
#' the draw, so the posterior is unchanged), and an attempt's cost no longer
#' grows with the number of predictors; otherwise every predictor that is
#' out is a candidate.
#'
#' By default (`model_moves = NULL`, `model_move_candidates = NULL`) each
#' chain makes two attempts per iteration over every candidate when there
#' are fewer predictors than observations, and ten attempts over 20
#' candidates drawn at random otherwise. At the default spike, which the
#' coordinate moves cross slowly, two attempts gave 1.1 to 2.4 times the
#' precision of the inclusion probabilities per CPU second on Boston, mtcars
#' and diabetes with 10 and 64 columns (0.9 times on UScrime), and beat
#' five and ten on Boston. With thousands of predictors an attempt over
#' every candidate cost more than it gave, while ten over 20 gave riboflavin
#' (\eqn{n = 71}, \eqn{p = 4088}) about 2 to 2.7 times and gasoline spectra
#' (\eqn{n = 60}, \eqn{p = 401}) 1.2 times the precision per CPU second of
#' none (`bench/model-moves.R`).
#'
#' @section Adaptive scan:
#' With `adaptive_scan = TRUE` the first chain averages, over the second
#' half of burn-in, each coefficient's inclusion probability given its value,
#' \eqn{\bar\pi_j} (this costs \eqn{p} such evaluations per iteration
#' there). At the end of burn-in each coefficient's *visit probability* is
#' frozen for the rest of the run at \eqn{r_j = \min(1, \max(0.1,
#' 16\,\bar\pi_j (1 - \bar\pi_j)))}: a coefficient with \eqn{0.07 <
#' \bar\pi_j < 0.93} is updated at every iteration, one that is certainly
#' in or out about once in ten. In every chain's sweep, each coefficient in
#' turn is then updated only when a uniform draw (made only when
#' \eqn{r_j < 1}) falls below \eqn{r_j}. Each update leaves the posterior
#' unchanged and \eqn{r} no longer changes after burn-in, so the recorded
#' draws are those of an ordinary Markov chain on the posterior. At
#' \eqn{p \gg n}, where nearly every predictor is certainly out, an
#' iteration then costs a fraction of a full sweep. The visit probabilities
#' are in `fit$draws$visit_probabilities` (runs by coefficients) and
#' [summary.mom_pt()] gives the share of coefficients visited per iteration.
#' By default (`adaptive_scan = NULL`) the scan is adaptive when there are at
#' least as many predictors as observations: on riboflavin (\eqn{n = 71},
#' \eqn{p = 4088}) an iteration after burn-in costs about half as much for
#' the same precision (`bench/scan.R`). With fewer predictors than
#' observations it is off: there, on the \eqn{p = 120} and \eqn{p = 200}
#' designs of `bench/scan.R`, the noise predictors' rare excursions into the
#' slab dominate the Monte Carlo error, and visiting them once in ten
#' iterations lengthens those excursions more than it saves (1.5 to 2 times
#' the variance per CPU second of the full sweep).
#'
#' @section Many predictors:
#' Each predictor that is out still has a small coefficient in the spike,
#' and \eqn{p} of them together act like a ridge regression: with prior
#' standard deviation \eqn{s} they can fit
#' \deqn{\mathrm{df}(s) = \sum_i
#' \frac{d_i s^2}{d_i s^2 + \sigma^2}}{df(s) = sum_i d_i s^2 / (d_i s^2 + sigma^2)}
#' of the observations' degrees of freedom, where \eqn{d_i} are the
#' eigenvalues of \eqn{X^\top X} (of the standardised predictors) and
#' \eqn{\sigma^2} the error variance. It grows with the number of
#' observations as well as with \eqn{p}: at \eqn{s = 0.05}, Boston's 13
#' predictors (\eqn{n = 506}) fit 10 degrees of freedom with their spikes
#' alone, so a predictor that is "out" still explains its share of the
#' response, and at \eqn{p \gg n} (\eqn{n - 1} eigenvalues of about \eqn{p}
#' each) the spikes fit the data between them (the error scale then
#' collapses and every run locks onto a different interpolating model).
#' Hence `spike_sd = NULL`, the default: the widest spike, at most 0.05, at
#' which the spikes of all the predictors fit at most one degree of freedom,
#' \eqn{\mathrm{df}(s) \le 1}, so that "out" means no effect. The error
#' variance there is that of normal errors with the least-squares
#' residuals' median absolute deviation, or a tenth of the response's
#' variance when least squares interpolates (\eqn{p \ge n - 1}). It is
#' 0.0052 for Boston, 0.026 for mtcars, 0.017 for UScrime with log
#' predictors, 0.012 for diabetes (0.0036 with its 64 columns), 0.0028 for
#' the gasoline spectra (\eqn{n = 60}, \eqn{p = 401}) and 0.00064 for the
#' riboflavin data (\eqn{n = 71}, \eqn{p = 4088}). Against the former
#' rule (0.05 unless the spikes fit more than a tenth of the observations)
#' the verdicts come nearer those of samplers with a point mass at zero:
#' Boston has 10 predictors above 0.5 instead of 4 (BAS, at its defaults
#' and a beta-binomial(1, 1) prior on the model size: 11), diabetes 6
#' instead of 3 (BAS: 7), and diabetes with 64 columns includes `map` and
#' `sex` (`bench/results/spike-rule-one-df-20270103.csv`). A narrow spike is
#' crossed slowly by the coordinate moves, so with fewer predictors than observations the model
#' moves are on by default (see "Moves between models"). A `spike_sd` of
#' your own at which the spikes fit more than 3 degrees of freedom draws a
#' warning. The eigenvalues come from the smaller cross-product matrix;
#' when that would take more than \eqn{2 \times 10^9} multiply-adds their
#' mean stands for all of them, which can only narrow the spike.
#'
#' *The prior inclusion probability is learnt.* A fixed \eqn{w} of 0.5 says
#' that half of the predictors are expected in: at \eqn{p = 4088} that is
#' 2000 genes. With `prior_inclusion = beta_binomial(a, b)` (the default,
#' with \eqn{a = b = 1}) \eqn{w} has a Beta prior and every chain updates
#' \eqn{\mathrm{logit}\,w} once per iteration, after the error scale, by a
#' random-walk Metropolis step (tempered, its step adapted during burn-in);
#' it starts at its posterior mean given the empty model,
#' \eqn{a / (a + b + p)}. The model size then follows the beta-binomial
#' law a priori, and \eqn{w} settles near the share of predictors the data
#' support. Its draws are in `fit$draws$prior_inclusion_draws`;
#' [summary.mom_pt()] shows its posterior mean and interval.
#'
#' *Runs start sparse.* Run 1 starts at the empty model (or at `beta_init`),
#' run \eqn{r > 1} at the single predictor with the \eqn{(r-1)}-th largest
#' correlation with the response, at its least-squares coefficient; tempered
#' chains start there with a spike-sized jitter. So no run starts with
#' hundreds of coefficients in the slab, and the runs still start apart.
#' A `beta_init` you give is every run's start.
#'
#' *Moves for many predictors.* With at least as many predictors as
#' observations each chain also makes 5 predictor swaps per iteration, and
#' after burn-in updates each coefficient as often as its inclusion is
#' uncertain (see "Predictor swaps" and "Adaptive scan"). On a simulated
#' design with \eqn{n = 71}, \eqn{p = 4000} and five effects a default fit
#' finds all five in every run in under a minute on 2 cores, and at
#' \eqn{n = 200}, \eqn{p = 20000} in 8 minutes. When the first pass's
#' runs disagree and the prior inclusion is learnt, the later passes add a
#' tempered chain (see `n_temps`); on the riboflavin data the runs still
#' disagree at 6000 iterations on the genes that accompany the first ones
#' (`bench/README.md`, "Many more predictors than observations").
#'
#' *Twins at scale.* The pairs of correlated predictors are found once per
#' call from dot products of the centred columns, a tile at a time (on
#' `threads` threads). When all pairs would take more than
#' \eqn{2 \times 10^9} products (\eqn{p} above about 4500 at \eqn{n = 200}),
#' only the columns most correlated with the response are searched.
#'
#' Recorded draws are kept in memory, 8 bytes per value: with
#' `thin = NULL` (the default) every iteration after burn-in is recorded
#' unless that would keep more than \eqn{4 \times 10^5} values per run of
#' each recorded quantity (the inclusion probabilities given each value and
#' given the rest, and the coefficients), and then every `thin`-th, with
#' `thin` the smallest whole number that keeps within that, but never so
#' large that fewer than 500 draws per run are left, unless those would pass
#' \eqn{2 \times 10^6} values (16 MB) per run and quantity. A fit of 25
#' predictors or fewer is recorded in full at every run length up to the
#' default `max_iter`. Recorded draws follow each other closely, so thinning
#' them costs the inclusion probabilities little precision; with the 500
#' draws the agreement check between runs still finds the disagreement of
#' riboflavin's runs, which at 100 draws per run it missed
#' (`bench/README.md`, "Fit size and memory"). A default fit of the gasoline
#' spectra (\eqn{n = 60}, \eqn{p = 401}, 24000 iterations) keeps 941 draws
#' per run and takes 35 MB; at \eqn{p = 4000} the fit keeps 500 draws per run
#' (about 190 MB), at \eqn{n = 200}, \eqn{p = 20000} 100 (228 MB). Before
#' any work the fit estimates what it will take at its longest pass (the
#' last doubling within `max_iter` when `n_iter = NULL`) and stops with an
#' error saying what to change when that is above 4 GB, or above
#' `options(tevka.memory_limit = )` bytes.
#'
#' Counts are bounded where a larger one can only be a mistake: `threads` at
#' 1024, `n_temps` (and the length of `inverse_temperatures`) at 100, and
#' `predictor_swaps`, `pair_swaps` and `model_moves` at 100 attempts per
#' chain and iteration. `spike_sd` and `tau` must lie between
#' \eqn{10^{-150}} and \eqn{10^{150}}, a fixed `sigma2` within \eqn{10^{20}}
#' times the response's variance either way, the values of `y`, `offset`
#' and every predictor within \eqn{10^{150}} of 1 in size (squares beyond
#' that under- or overflow), and `beta_init` must leave the fit within 1000
#' response spreads of the data, where the chains can walk back from.
#'
#' @section What the numbers mean:
#' *Recorded inclusion probabilities.* At every recorded iteration the
#' sampler stores, for each coefficient, the probability that it belongs to
#' the slab *given its current value*: \eqn{w\,\mathrm{MOM}(\beta_j) / (w\,
#' \mathrm{MOM}(\beta_j) + (1 - w) N(\beta_j; 0, s^2))}, with \eqn{s} the
#' spike's standard deviation. It is not a 0/1 indicator: averaging these
#' conditional probabilities (a Rao-Blackwellised estimate) gives the same
#' posterior inclusion probability as averaging indicators would, with less
#' Monte Carlo noise, because the indicator's own coin flip is integrated
#' out.
#'
#' *Reported inclusion probabilities: given the rest.* With `rao_blackwell =
#' TRUE` (the default) `inclusion` averages, over the recorded draws, each
#' coefficient's probability of the slab *given every other coefficient*
#' (and the error scale, `w` and `nu` of the draw), its own value integrated
#' out. Student-t errors are normal errors whose observations carry precision
#' weights \eqn{\lambda_i \sim \mathrm{Gamma}(\nu/2, \nu/2)} (shape, rate); at each recorded draw
#' the weights are drawn from their conditional distribution given the
#' residuals, and given them the integral over the coefficient's value
#' against the normal spike and against the MOM slab is closed-form. Both
#' averages estimate the same posterior probability from the same draws.
#' Neither conditions on more than the other, so which has the smaller Monte
#' Carlo error depends on the design: on the panel of
#' `bench/conditional-inclusion.R` the one given the rest had less variance
#' in every cell and, its cost included, less variance per CPU second in 12
#' of 18 (1.2 to 78 times, most on designs with 120 and 200 moderately
#' correlated predictors, many of them rarely in); it was level to 11% worse
#' where inclusion moves as models swap between correlated predictors, or
#' where the fit is cheap (`bench/README.md`, "Inclusion given the rest"). It costs, per
#' recorded draw, one pass over the data and one Gamma draw per observation
#' (none with `nu = Inf`), 9-23% of a fit's CPU time on that panel, made
#' after the sampler in each run's own random stream, so the sampler's draws
#' are the same with it off; each recorded draw's weights come from a stream
#' of their own (L'Ecuyer's MRG32k3a) seeded from six of the run's uniforms,
#' so that they are drawn on all of the fit's `threads` with the same
#' result. The draws are `draws$conditional_pip_draws`;
#' the summary's inclusion column, its agreement test, R-hat and ESS,
#' running means and `as.matrix(fit, "inclusion")` use them. The summary's
#' mean given inclusion, model probabilities ([top_models()]) and the
#' probabilities of terms of several columns and of heredity
#' ([term_inclusion()]) need each coefficient's inclusion given its value
#' within a draw and use the probabilities given each value, so the
#' probabilities of the top models need not add up to `inclusion` exactly.
#'
#' *A predictor that is probably out still has a coefficient.* The spike is
#' a narrow normal, not a point mass, so a coefficient in the spike is small
#' but not zero. On the sampler's scale its width is `spike_sd`; on the
#' original scale (with `standardize = TRUE`) it is `spike_sd * sd(y) /
#' sd(x_j)` (the response's sd without its outliers), which is large for a
#' predictor measured in small units. The
#' posterior mean and interval of such a predictor can therefore sit away
#' from zero while its inclusion probability is low: the data prefer a small
#' effect, and the prior says small effects count as none.
#'
#' *`standardize = FALSE`.* Then the predictors are centred and the
#' response is shifted to where the intercept starts, but nothing is scaled:
#' `spike_sd` and `tau` are in units of `y` per unit of each predictor: the same prior
#' for every predictor whatever its units, which is sensible only when the
#' predictors share a scale (indicators, or measurements in one unit). The
#' defaults are meant for standardised effects; rescale them with your
#' data's units when you switch standardising off.
#'
#' @section Factors and interactions:
#' A factor enters as its dummy columns, a polynomial or an interaction with
#' a factor as several columns, and each column has its own coefficient,
#' spike and slab. Whether the term as a whole matters, that at least one of
#' its columns is in, is a summary of the same draws: [term_inclusion()]
#' gives it for every term of the formula and for groups of columns you
#' name, and [summary.mom_pt()] shows it. The columns of a factor do not
#' enter and leave together: that would take a joint prior on them and moves
#' of the sampler that change them all at once, which tevka does not have
#' (see [term_inclusion()]).
#'
#' The prior treats an interaction like any other column: it may be in while
#' its main effects are out. A prior with *strong heredity*, an interaction
#' in only with its main effects, is not offered. Every coefficient's prior
#' is a spike-and-slab mixture of its own, independent of the others given
#' \eqn{w}; each move of the sampler (coordinate updates, informed jumps,
#' the moves between twins, predictor swaps) and each recorded inclusion
#' probability rests on that. Under heredity the prior of an interaction
#' would depend on whether its main effects are in, so every move of a main
#' effect would have to evaluate the prior of all the interactions above it
#' afresh, as a sum over which of them are in, and the recorded inclusion
#' probabilities would no longer be those of single coefficients: new moves
#' in the native sampler, and their checks, rather than an option.
#'
#' What the draws do give exactly is the posterior *given* that the model is
#' hierarchical (every interaction with its lower-order terms), which is the
#' posterior under this prior restricted to hierarchical models and
#' renormalised: [term_inclusion()] reports the posterior probability of a
#' hierarchical model and every term's inclusion probability given one, and
#' `top_models(fit, hierarchical = TRUE)` lists the most probable
#' hierarchical models. These rest on the draws that fall among
#' hierarchical models, so when their probability is small the answers are
#' noisy; a formula without the interactions that the term probabilities do
#' not support is then the better fit.
#'
#' @section Parallel runs and progress:
#' The runs are sent through [future.apply::future_lapply()], one future each,
#' so the plan chosen with [future::plan()] decides where they run: one after
#' another in this session by default, side by side after
#' `future::plan(future::multisession)`. Each run draws from its own
#' L'Ecuyer-CMRG stream derived from the seed set before the call, so a fit is
#' identical under every plan. Progress is signalled through progressr: turn a
#' bar on with `progressr::handlers(global = TRUE)`, or wrap the call in
#' [progressr::with_progress()]. Its message says which pass of the
#' run-length doubling the bar shows ("pass 2 of at most 4: 6000 iterations
#' per run") and how long the pass should take (twice the pass before); a
#' handler that estimates the time left, such as
#' [progressr::handler_progress()], shows it for the pass.
#'
#' A run that fails ends the fit with an error of class `tevka_error_run`
#' ("Run 2 of 4 failed: ..."), after the other runs have run: its `run`
#' names the run, `parent` holds the condition that ended it, and `fit` is
#' the fit of the runs that finished, so that their work is not lost (a
#' worker that dies takes every run with it; the error then says to set the
#' plan again). A time limit of [setTimeLimit()] or [setSessionTimeLimit()]
#' ends the fit with R's own error when it is reached, within about a
#' second, and the runs after it do not start; an interrupt ends it at once.
#'
#' @section Long fits and warnings:
#' A fit that may take long (more than a minute at the slowest pace we
#' measured) is timed before its runs: the first run is started in this
#' session, with its own settings, for up to 100 iterations, and stopped at
#' its second progress report; the time to the first report gives the setup,
#' the time between the two the cost of an iteration. The session's random
#' stream is put back as it was before the timing, so the fit draws, and
#' returns, exactly what it would without it. Timing in this session works
#' the same under every future plan, which may show no progress from its
#' workers until they finish. When the runs (as many at a time as the plan
#' has workers) are then predicted to take more than a minute, a message of
#' class `tevka_message` says so, e.g. "This fit will take about 4 minutes
#' (4 runs of 3000 iterations, 2 at a time)."; muffle it with
#' `suppressMessages(..., classes = "tevka_message")`, or change the limit
#' in seconds with `options(tevka.long_fit = )` (0 announces every timed
#' fit).
#'
#' The fit warns, with class `tevka_warning` (and `tevka_warning_disagreement`
#' or `tevka_warning_overfit`), when its answer should not be
#' trusted as it stands: when, with `n_iter = NULL`, the runs still disagree
#' on some inclusion probabilities at the longest length `max_iter` allows
#' (the warning names at most 10 of them, and says what to change: with at
#' least as many predictors as observations, a larger `max_iter` and tempered
#' chains from the first pass, `n_temps = 2` or more, which on riboflavin
#' brought the runs closer than more large jumps did). It also says how long
#' runs as far apart would need if their spread shrank only as Monte Carlo
#' error does, as \eqn{1/\sqrt{M}} in the \eqn{M} recorded iterations: the
#' length at which the largest spread of an inclusion probability between
#' \eqn{R} runs averages 0.1, which at Monte Carlo sd \eqn{s} happens when
#' \eqn{d_2(R)\,s = 0.1} (\eqn{d_2(R)}, the mean range of \eqn{R} standard
#' normal draws, is 2.06 for 4 runs). Runs whose largest run-to-run variance
#' of a disagreeing probability is \eqn{v} after \eqn{M} recorded iterations
#' need about \eqn{M v d_2(R)^2 / 0.01} of them, after the same burn-in. The
#' estimate is rough (it rests on the variance of a few runs) and assumes the
#' runs are slow: runs that stay in different sets of predictors need more.
#' The fit also warns when it may be fitting the noise: the learnt error
#' scale's posterior median is below twice its floor, or, with at least as
#' many predictors as observations, the fit spends more than half of the
#' observations' degrees of freedom: the posterior mean model size plus
#' \eqn{\mathrm{df}(s)} of the spikes (see "Many predictors") at the
#' posterior median error variance. A sparse fit that explains nearly all
#' of the response in sample, as a few wavelengths of a spectrum can, does
#' not warn. The
#' spikes of many predictors that are out can fit the data between them, as
#' a ridge regression would, and the error scale then falls to its floor; a
#' smaller `spike_sd`, a sparser `prior_inclusion` such as
#' `beta_binomial(1, p)` (a prior mean of \eqn{1/(p + 1)}), or a fixed
#' `sigma2` helps.
#'
#' @param x For the default method, a numeric matrix (or a data frame of
#'   numeric columns) of predictors, one row per observation, without an
#'   intercept column. Its columns need unique, non-empty names, which
#'   [predict.mom_pt()] finds in `newdata`; a matrix without column names
#'   gets `x1`, `x2`, ... For the generic, the first argument used for dispatch.
#' @param formula A model formula such as `y ~ .`; factors are expanded by
#'   [model.matrix()] and the intercept column is dropped. The model always
#'   has an intercept, so a formula without one (`y ~ 0 + .`, `y ~ x - 1`)
#'   is an error.
#' @param data A data frame holding the variables of `formula`.
#' @param y The numeric response, one value per row of `x`.
#' @param offset For the default method, `NULL` (none) or a numeric vector
#'   with one value per observation, added to the linear predictor with a
#'   fixed coefficient of 1, as in [lm()]. For the formula method, `offset()`
#'   terms of the formula and an `offset` argument (evaluated in `data`) are
#'   added together, as [lm()] does; rows where it is missing follow
#'   `na.action`. [fitted()], [residuals()], [predict.mom_pt()] and
#'   [log_lik()] include it; `predict()` with `newdata` takes it from
#'   `newdata` (or its own `offset` argument for a matrix fit). Observation
#'   `weights` are not supported.
#' @param nu Degrees of freedom of the Student-t errors: `NULL` (the default)
#'   learns them from the data (see "Learnt tails"); a positive number fixes
#'   them (4, say, has heavy tails, robust to outliers, but a finite
#'   variance). `Inf` gives normal errors, computed as such (for comparisons
#'   with normal-error methods).
#' @param nu_prior With `nu = NULL`: the `shape` and `rate` of the Gamma prior
#'   of the degrees of freedom, truncated to \eqn{\nu > 1} (see "Learnt
#'   tails"). Default `c(shape = 2, rate = 0.1)`.
#' @param sigma2 Squared scale of the Student-t errors, in squared units of
#'   `y`. `NULL` (the default) learns it with the coefficients (see "The error
#'   scale" below); a number fixes it.
#' @param sigma_prior When the error scale is learnt: its prior's `floor` and
#'   `scale`, as multiples of the response's robust spread (see "The error
#'   scale"). Default `c(floor = 0.01, scale = 1)`.
#' @param spike_sd Standard deviation of the spike. `NULL` (the default)
#'   chooses it from the design (see "Many predictors"): the widest spike,
#'   at most 0.05, at which the spikes of all the predictors fit at most one
#'   degree of freedom between them, so that those that are out cannot
#'   explain the response together. A number fixes it, with a warning when
#'   its spikes fit more than 3.
#' @param tau Scale of the MOM slab. The default 0.35 puts the slab's modes at
#'   about +/-0.5 standardised units and gives effects below 0.1 less than 1%
#'   of its mass, so that small effects count as evidence for exclusion.
#' @param prior_inclusion Prior probability \eqn{w} that a predictor is in
#'   the slab: a number strictly between 0 and 1, fixed, or
#'   [beta_binomial()]`(a, b)`, a Beta prior on \eqn{w}, which the sampler
#'   then learns with the coefficients (see "Many predictors"). The default
#'   `beta_binomial(1, 1)` makes every model size equally likely a priori and
#'   corrects for multiplicity: the more predictors, the stronger the evidence
#'   one needs to get in. With a handful of predictors it gives about the
#'   answers of a fixed 0.5 (Boston, mtcars and UScrime select the same
#'   predictors), and with thousands it keeps the model sparse.
#' @param n_temps Number of tempered chains per run. `NULL` (the default):
#'   the length of `inverse_temperatures` when that is given, otherwise one
#'   chain. With the moves between correlated predictors, one chain gave as
#'   precise inclusion probabilities per CPU second as four tempered chains,
#'   or more precise ones, on all but one of the designs we measured (`bench/README.md`,
#'   "Accuracy per CPU second"); ask for more chains, or
#'   `inverse_temperatures = "auto"`, when the runs disagree. With at least
#'   as many predictors as observations and a learnt `prior_inclusion`, a
#'   fit whose length is chosen (`n_iter = NULL`) and whose first pass
#'   disagrees samples its later passes with two chains: the learnt
#'   probability ties every inclusion to the model size, and one chain
#'   rarely leaves the size it settled at (`bench/README.md`, "The defaults against the
#'   alternatives").
#' @param inverse_temperatures Inverse temperatures of the chains, the first
#'   equal to 1 (the recorded chain), all in (0, 1]; or `"auto"`, chosen by
#'   pilot runs (see "Tempering"; `n_temps` must then be left out). `NULL`
#'   (the default) builds a geometric ladder of `n_temps` chains whose ratio
#'   `1 - 0.9 / sqrt(d)` (kept between 0.5 and 0.95), for `d` the smaller of
#'   the numbers of predictors and observations, keeps neighbouring chains
#'   exchanging states roughly half the time: the chains temper the
#'   likelihood only (see "Tempering"), whose spread grows with the
#'   coefficients the data can pin, at most one per observation, so the
#'   ladder must tighten as `d` grows: a ratio of 0.8 at 20 predictors (with
#'   more observations), 0.89 at riboflavin's 71 observations.
#' @param coef_scales Per-coefficient multipliers of the local proposal
#'   standard deviation (a single value is recycled). `NULL` (the default)
#'   uses each coefficient's least-squares standard error scale,
#'   `sqrt(sigma2 / sum(x_j^2))` for the centred column `x_j`; each chain's
#'   overall scale is adapted during burn-in anyway.
#' @param beta_init Starting coefficients on the sampler's (centred, and by
#'   default standardised) scale. The default, all zero, starts from the
#'   empty model; every chain except the first of the first run is jittered
#'   from there.
#' @param n_iter Iterations per run (each iteration updates every coefficient
#'   of every chain once; with `adaptive_scan`, those it visits). `NULL`
#'   (the default) chooses the length: 3000 iterations, doubled (a fresh fit
#'   each time) while the runs disagree beyond their Monte Carlo error (see
#'   [summary.mom_pt()]), up to `max_iter`; with at least as many
#'   predictors as observations, a learnt `prior_inclusion` and the default
#'   ladder, the passes after the first also add a tempered chain (see
#'   `n_temps`). A number fixes it.
#' @param burn_in Iterations discarded at the start of each run, during which
#'   the proposal scales adapt every 50 iterations; must be smaller than
#'   `n_iter`. `NULL` (the default) uses a third of `n_iter`.
#' @param twin_threshold Pairs of predictors whose correlation exceeds this
#'   in magnitude get moves between them (see "Correlated predictors"). A
#'   number strictly between 0 and 1; default 0.8. `NULL` turns the moves off.
#' @param threads Threads that share the work of one run: the per-observation
#'   terms of every proposal are computed on up to `threads` threads (from
#'   1000 observations on; below that one thread is faster), while their sum
#'   stays on one thread in row order, so the result is identical for any
#'   number of threads. Default 1. Runs themselves go in parallel through the
#'   future framework (see "Parallel runs" below); `threads` times the number
#'   of workers running at once should not exceed the cores.
#' @param max_iter With `n_iter = NULL`: the longest run length tried.
#'   Default 24000, eight times the first; a fit that still disagrees there
#'   warns (see "Long fits and warnings").
#' @param thin Record every `thin`-th iteration after burn-in. `NULL` (the
#'   default) records every iteration unless the draws would pass
#'   \eqn{4 \times 10^5} values per run and quantity, keeping at least 500
#'   draws per run within \eqn{2 \times 10^6} values (see "Many
#'   predictors").
#' @param n_runs Independent runs, each started afresh. The default 4 allows a
#'   convergence check across runs.
#' @param large_jump_prob Probability that an update proposes a jump instead
#'   of a local random-walk move: with `informed_jumps`, a draw from an
#'   approximation of the coefficient's conditional posterior; without, a
#'   blind step of the slab's scale. Default 0.5 (see "Informed jumps").
#' @param informed_jumps Should jumps be proposed where the data put the
#'   coefficient (see "Informed jumps")? Default `TRUE`; `FALSE` gives the
#'   blind jumps of earlier versions.
#' @param predictor_swaps Attempts per chain and iteration to take one
#'   predictor out and bring another in, in one move (see "Predictor swaps").
#'   A whole number. `NULL` (the default): 5 when there are at least as many
#'   predictors as observations, else 0 (none).
#' @param pair_swaps Attempts per chain and iteration to take two predictors
#'   out and bring two in, in one move (see "Moves between models"). A whole
#'   number. `NULL` (the default): 0 (none): the model moves' pair swaps,
#'   which redraw the whole set, do this better.
#' @param model_moves Attempts per chain and iteration to add, delete or swap
#'   predictors with the coefficients of the new set redrawn together (see
#'   "Moves between models"). A whole number. `NULL` (the default): 2 when
#'   there are fewer predictors than observations, else 10.
#' @param model_move_candidates How many of the predictors that are out a
#'   model move chooses among, drawn at random at each attempt (see "Moves
#'   between models"). A whole number of at least 2; a number at least that
#'   of the predictors out makes every one a candidate, and it has no effect
#'   with `model_moves = 0`. `NULL` (the default): every one when there are
#'   fewer predictors than observations, else 20.
#' @param adaptive_scan Should the coordinate sweep spend its updates where
#'   inclusion is uncertain (see "Adaptive scan")? `NULL` (the default):
#'   `TRUE` when there are at least as many predictors as observations, else
#'   `FALSE` (every coefficient is updated at every iteration).
#' @param exchange_every Iterations between exchange sweeps of tempered
#'   chains. The default 1 exchanges at every iteration; an exchange costs
#'   little.
#' @param swap_every Deprecated: the former name of `exchange_every`, which
#'   still works for this release with a warning of class
#'   `tevka_warning_deprecated`.
#' @param standardize Scale the predictors to unit standard deviation and
#'   the response to unit standard deviation without its outliers (see
#'   Details) before fitting? Default `TRUE`.
#' @param rao_blackwell Estimate inclusion probabilities given the other
#'   coefficients, each coefficient's value integrated out (see "What the
#'   numbers mean")? Default `TRUE`: the same posterior probabilities from the
#'   same draws, usually with less Monte Carlo error, for 10-25% more CPU
#'   time. `FALSE` averages the probabilities given each value: set it to
#'   reproduce `inclusion` from an earlier version (the draws are the same,
#'   the estimate is not), to have `inclusion` from the same per-draw
#'   probabilities as [top_models()], or to save memory at very large `p`
#'   (with `keep_draws = FALSE` no coefficients are recorded during a run, and
#'   the fit keeps one matrix fewer).
#' @param keep_draws Keep the recorded coefficient draws? Default `TRUE`.
#'   They give [confint.mom_pt()], [vcov.mom_pt()], the intervals and
#'   standard errors of [predict.mom_pt()], the intervals of
#'   [summary.mom_pt()], `tidy()` and the intervals of `augment()` (see
#'   [tidy.mom_pt()]), [as.matrix.mom_pt()] and the conversions to the
#'   posterior and coda packages. They cost 8 bytes per coefficient, recorded
#'   draw and run: 8 x `p` x `(n_iter - burn_in) / thin` x `n_runs` bytes,
#'   for example 64 MB for 200 predictors and 4 runs of 10000 recorded draws
#'   (`thin = 1`; the default `thin` keeps at most 2000 draws per run of 200
#'   predictors, 13 MB for 4 runs).
#'   With `FALSE` only the inclusion probabilities are kept (the same amount
#'   again; twice with `rao_blackwell`) and the interval methods stop with a
#'   message. With `rao_blackwell = TRUE` each run still records its
#'   coefficients (the probabilities given the rest need them) and drops them
#'   at its end: `FALSE` shrinks the fit, not the memory a run needs.
#' @param subset,na.action For the formula method: rows to use, and what to
#'   do with missing values. The default `na.fail` stops with a count of the
#'   incomplete rows instead of dropping them silently; pass `na.omit` to drop
#'   them deliberately.
#' @param ... For the formula method, arguments passed on to the default
#'   method; otherwise unused (a misspelt argument is an error).
#'
#' @return An object of class `"mom_pt"`, with methods for [print()],
#'   [summary()], [coef()], [vcov()], [confint()], [predict()], [fitted()],
#'   [nobs()], [plot()], [as.matrix()], [as.data.frame()],
#'   `posterior::as_draws_df()`, `posterior::as_draws_array()`,
#'   `coda::as.mcmc.list()`, [log_lik()], `loo::loo()` and broom's `tidy()`,
#'   `glance()` and `augment()` (see [tidy.mom_pt()]); see also [top_models()]
#'   and [term_inclusion()]. Its elements include `call`, `coefficients`
#'   (posterior means on the original scale, intercept first), `inclusion`
#'   (inclusion probabilities averaged over runs; given the rest with
#'   `rao_blackwell = TRUE`, else given each value), `inclusion_by_run` (a runs
#'   by coefficients matrix), `settings` (every sampler setting used, on the
#'   sampler's scale), `scaling` (centres and scales), and `draws`: the
#'   sampler's raw result, whose `pip_draws` list holds, for every run, the
#'   recorded inclusion probabilities given each value (iterations by
#'   coefficients), whose `conditional_pip_draws` list those given the rest
#'   (with `rao_blackwell`), and whose
#'   `beta_draws` list the recorded coefficients on the sampler's scale (and,
#'   when they are learnt, `sigma2_draws` the error scale's square on that
#'   scale and `nu_draws` the degrees of freedom), and whose `intercept_draws`
#'   list the intercept of every recorded draw on the sampler's scale;
#'   `offset` (the offset, `NULL` without one). The formula method adds
#'   `terms`, `assign`, the term of each column (as [model.matrix()] gives
#'   it), and `model`, its model frame, as [lm()] does.
#'
#' @references Johnson, V. E. and Rossell, D. (2010). On the use of non-local
#'   prior densities in Bayesian hypothesis tests. *Journal of the Royal
#'   Statistical Society: Series B*, 72(2), 143--170.
#'
#'   Johnson, V. E. and Rossell, D. (2012). Bayesian model selection in
#'   high-dimensional settings. *Journal of the American Statistical
#'   Association*, 107(498), 649--660.
#'
#'   \enc{Juárez}{Juarez}, M. A. and Steel, M. F. J. (2010). Model-based
#'   clustering of non-Gaussian panel data based on skew-t distributions.
#'   *Journal of Business & Economic Statistics*, 28(1), 52--66.
#'
#' @seealso [summary.mom_pt()], [confint.mom_pt()], [predict.mom_pt()],
#'   [top_models()], [plot.mom_pt()], [as.matrix.mom_pt()],
#'   [as.mcmc.list.mom_pt()], and `vignette("tevka")` for a worked analysis.
#' @examples
#' set.seed(1)
#' fit <- mom_pt(stack.loss ~ ., data = stackloss, n_iter = 600, burn_in = 200)
#' fit
#' summary(fit)
#' coef(fit)
#'
#' # The same model from a matrix and a response.
#' set.seed(1)
#' fit2 <- mom_pt(as.matrix(stackloss[, 1:3]), stackloss$stack.loss,
#'                n_iter = 600, burn_in = 200)
#' all.equal(coef(fit), coef(fit2))
#' @export
mom_pt <- function(x, ...) UseMethod("mom_pt")

#' @rdname mom_pt
#' @export
mom_pt.formula <- function(formula, data, subset, na.action = stats::na.fail, offset, ...) {
  call <- match.call()
  call[[1L]] <- as.name("mom_pt")
  frame_call <- match.call(expand.dots = FALSE)
  frame_call <- frame_call[c(1L, match(c("formula", "data", "subset", "offset"), names(frame_call),
                                       0L))]
  frame_call$na.action <- quote(stats::na.pass)
  frame_call$drop.unused.levels <- TRUE
  frame_call[[1L]] <- quote(stats::model.frame)
  # A variable missing from `data`, or an offset of the wrong length, is the
  # caller's to mend; say which arguments make the frame.
  frame <- tryCatch(eval(frame_call, parent.frame()), error = function(e) {
    stop_arg("`formula`, `data`, `subset` and `offset` do not make a model frame: %s",
             conditionMessage(e))
  })
  terms <- attr(frame, "terms")
  if (attr(terms, "intercept") == 0) {
    stop_arg("`formula` removes the intercept (`0 +` or `- 1`), but the model always has one, learnt with the slopes. Drop the `0 +` or `- 1`.") # nolint: line_length_linter.
  }
  selected <- nrow(frame)
  if (!selected && !missing(subset)) stop_arg("No rows are left to fit after `subset`.")
  frame <- drop_unused_levels(apply_na_action(frame, na.action))
  if (selected && !nrow(frame)) {
    stop_arg("No rows are left to fit after `na.action`: every row has a missing value.")
  }

  y <- stats::model.response(frame, "any")
  if (is.null(y)) stop_arg("`formula` must have a response on its left-hand side.")
  check_factor_levels(frame)
  design <- stats::model.matrix(terms, frame)
  keep <- colnames(design) != "(Intercept)"
  x <- design[, keep, drop = FALSE]
  if (ncol(x) == 0) {
    stop_arg("`formula` has no predictors on its right-hand side to select from.")
  }
  repeated <- unique(colnames(x)[duplicated(colnames(x))])
  if (length(repeated)) {
    stop_arg("`formula` makes several columns named %s (a factor's name and level pasted together can be another variable's name); rename the variable or the level.", # nolint: line_length_linter.
             quote_names(repeated))
  }

  fit <- mom_pt.default(x, y, ..., offset = stats::model.offset(frame))
  fit$call <- call
  fit$terms <- terms
  fit$assign <- attr(design, "assign")[keep]
  fit$xlevels <- stats::.getXlevels(terms, frame)
  fit$contrasts <- attr(design, "contrasts")
  fit$na.action <- attr(frame, "na.action")
  fit$model <- frame
  fit
}

# Missing values are counted and reported rather than silently dropped; an
# explicit na.omit (or na.exclude) is honoured.
# Factor levels seen only in rows the missing-value handling removed would
# give all-zero dummy columns; drop them as model.frame() drops those unused
# in the data.
drop_unused_levels <- function(frame) {
  factors <- vapply(frame, is.factor, TRUE)
  frame[factors] <- lapply(frame[factors], droplevels)
  frame
}

apply_na_action <- function(frame, na.action) {
  incomplete <- !stats::complete.cases(frame)
  if (!any(incomplete)) return(frame)
  if (is.character(na.action)) na.action <- get(na.action, mode = "function")
  if (identical(na.action, stats::na.fail) || identical(na.action, stats::na.pass)) {
    vars <- names(frame)[vapply(frame, function(v) anyNA(v), logical(1))]
    stop_arg(
      "%d of %d rows have missing values (in %s); remove or impute them, or pass `na.action = na.omit` to drop them.", # nolint: line_length_linter.
      sum(incomplete), nrow(frame), quote_names(vars))
  }
  na.action(frame)
}

#' @rdname mom_pt
#' @export
mom_pt.default <- function(x, y, ..., offset = NULL,
                           nu = NULL, sigma2 = NULL, spike_sd = NULL, tau = 0.35,
                           prior_inclusion = beta_binomial(1, 1), n_temps = NULL,
                           inverse_temperatures = NULL,
                           coef_scales = NULL, beta_init = NULL,
                           n_iter = NULL, burn_in = NULL, thin = NULL, n_runs = 4,
                           large_jump_prob = 0.5, exchange_every = 1, standardize = TRUE,
                           keep_draws = TRUE, sigma_prior = c(floor = 0.01, scale = 1),
                           max_iter = 24000, threads = 1, twin_threshold = 0.8,
                           informed_jumps = TRUE, predictor_swaps = NULL,
                           pair_swaps = NULL, model_moves = NULL,
                           model_move_candidates = NULL, adaptive_scan = NULL,
                           nu_prior = c(shape = 2, rate = 0.1),
                           rao_blackwell = TRUE, swap_every) {
  call <- match.call()
  call[[1L]] <- as.name("mom_pt")
  check_unsupported(...)
  check_no_dots(...)
  x <- as_design_matrix(x)
  y <- as_response(y, nrow(x))
  offset <- check_offset(offset, nrow(x))
  check_magnitude(y, "`y`")
  for (j in seq_len(ncol(x))) check_magnitude(x[, j], sprintf("Predictor `%s`", colnames(x)[j]))
  if (!is.null(offset)) check_magnitude(offset, "`offset`")
  if (!is.null(offset) && !(stats::sd(y - offset) > 0)) {
    stop_arg("`y` less `offset` is constant; there is nothing to explain.")
  }
  check_enough_observations(nrow(x), ncol(x))
  model <- check_model_arguments(standardize, keep_draws, threads, nu, nu_prior, spike_sd, tau,
                                 prior_inclusion, twin_threshold, informed_jumps, predictor_swaps,
                                 pair_swaps, model_moves, model_move_candidates, adaptive_scan,
                                 rao_blackwell)
  ladder <- resolve_ladder(inverse_temperatures, n_temps, min(dim(x)))
  ladder$temper_on_retry <- is.null(n_temps) && is.null(inverse_temperatures) &&
    default_temper_on_retry(nrow(x), ncol(x), prior_inclusion)
  if (!missing(swap_every)) {
    exchange_every <- deprecated_swap_every(swap_every, given = !missing(exchange_every))
  }
  run <- check_run_length(n_iter, burn_in, thin, n_runs, exchange_every, large_jump_prob, max_iter,
                          ncol(x))
  check_memory(run, x,
               recorded_quantities(model$keep_draws, model$rao_blackwell, is.null(sigma2),
                                   model$learn_nu,
                                   inherits(prior_inclusion, "tevka_beta_binomial")))

  scaling <- scale_data(x, if (is.null(offset)) y else y - offset, standardize)
  xs <- scaling$x
  ys <- scaling$y
  residuals <- scaling$residuals
  scaling$x <- scaling$y <- scaling$residuals <- NULL
  # The response's sd without its outliers on the sampler's scale (1 when
  # standardised), which the spike rule and the intercept's prior take.
  y_spread <- response_scale(ys, residuals)
  warn_about_collinearity(xs)
  spike_variance <- spike_rule_variance(residuals, ys, y_spread, ncol(xs))
  # Kept with the scaling: the overfitting check after the runs needs them
  # too (warn_if_fitting_noise()).
  scaling$design_eigenvalues <- design_eigenvalues(xs)
  if (is.null(model$spike_sd)) {
    model$spike_sd <- default_spike_sd(scaling$design_eigenvalues, spike_variance)
  } else {
    warn_if_spikes_fit(scaling$design_eigenvalues, model$spike_sd, spike_variance)
  }
  if (is.null(model$predictor_swaps)) {
    model$predictor_swaps <- default_predictor_swaps(nrow(x), ncol(x))
  }
  if (is.null(model$pair_swaps)) model$pair_swaps <- default_pair_swaps(nrow(x), ncol(x))
  if (is.null(model$model_moves)) model$model_moves <- default_model_moves(nrow(x), ncol(x))
  if (is.null(model$model_move_candidates)) {
    model$model_move_candidates <- default_model_move_candidates(nrow(x), ncol(x))
  }
  if (is.null(model$adaptive_scan)) model$adaptive_scan <- default_adaptive_scan(nrow(x), ncol(x))
  model$twins_when_out <- default_twins_when_out(nrow(x), ncol(x))

  scale <- resolve_error_scale(sigma2, sigma_prior, residuals, ys, model$nu, scaling$y_scale)
  scale$intercept_prior_sd <- intercept_prior_spread * y_spread
  coef_scales <- resolve_proposal_scales(coef_scales, scale$sigma2_internal, xs)
  given_start <- !is.null(beta_init)
  beta_init <- if (!given_start) rep(0, ncol(xs)) else
    check_start(check_per_coefficient(beta_init, ncol(xs), "beta_init", positive = FALSE), xs, ys)
  settings <- new_settings(model, ladder, run, scale, coef_scales, beta_init,
                           run_starts(xs, ys, beta_init, run$n_runs, given_start))

  if (ladder$auto) settings <- tune_ladder(xs, ys, settings)
  predicted <- announce_long_fit(xs, ys, settings, run, ladder$temper_on_retry)
  fit <- sample_with_doubling(call, xs, ys, settings, scaling, list(x = x, y = y, offset = offset),
                              run, predicted, ladder$temper_on_retry)
  warn_about_fit(fit)
  fit
}

# `swap_every`, the former name of `exchange_every`, still works with a
# warning; the two together are an error.
deprecated_swap_every <- function(swap_every, given) {
  if (given) {
    stop_arg("`swap_every` is the former name of `exchange_every`; give `exchange_every` alone.")
  }
  warn_tevka("tevka_warning_deprecated",
             "`swap_every` is deprecated: it is now called `exchange_every` (the iterations between exchanges of tempered chains).") # nolint: line_length_linter.
  swap_every
}

# The settings of the model that need no data, checked in this order. Learnt
# degrees of freedom (nu = NULL) become `learn_nu` and the starting `nu`.
check_model_arguments <- function(standardize, keep_draws, threads, nu, nu_prior, spike_sd, tau,
                                  prior_inclusion, twin_threshold, informed_jumps,
                                  predictor_swaps, pair_swaps, model_moves,
                                  model_move_candidates, adaptive_scan, rao_blackwell) {
  check_flag(standardize, "standardize")
  check_flag(keep_draws, "keep_draws")
  threads <- check_count(threads, "threads", min = 1, max = max_threads)
  check_nu(nu)
  nu_prior <- check_nu_prior(nu_prior)
  learn_nu <- is.null(nu)
  if (learn_nu) nu <- learnt_nu_start
  if (!is.null(spike_sd)) check_prior_scale(spike_sd, "spike_sd")
  check_prior_scale(tau, "tau")
  if (!inherits(prior_inclusion, "tevka_beta_binomial")) {
    check_open_unit(prior_inclusion, "prior_inclusion")
  }
  if (!is.null(twin_threshold)) check_open_unit(twin_threshold, "twin_threshold")
  check_flag(informed_jumps, "informed_jumps")
  if (!is.null(predictor_swaps)) {
    predictor_swaps <- check_count(predictor_swaps, "predictor_swaps", min = 0,
                                   max = max_attempts)
  }
  if (!is.null(pair_swaps)) {
    pair_swaps <- check_count(pair_swaps, "pair_swaps", min = 0, max = max_attempts)
  }
  if (!is.null(model_moves)) {
    model_moves <- check_count(model_moves, "model_moves", min = 0, max = max_attempts)
  }
  if (!is.null(model_move_candidates)) {
    model_move_candidates <- check_count(model_move_candidates, "model_move_candidates", min = 2)
  }
  if (!is.null(adaptive_scan)) check_flag(adaptive_scan, "adaptive_scan")
  check_flag(rao_blackwell, "rao_blackwell")
  list(standardize = standardize, keep_draws = keep_draws, threads = threads, nu = nu,
       learn_nu = learn_nu, nu_prior = if (learn_nu) nu_prior, spike_sd = spike_sd, tau = tau,
       prior_inclusion = prior_inclusion, twin_threshold = twin_threshold,
       informed_jumps = informed_jumps, predictor_swaps = predictor_swaps, pair_swaps = pair_swaps,
       model_moves = model_moves, model_move_candidates = model_move_candidates,
       adaptive_scan = adaptive_scan, rao_blackwell = rao_blackwell)
}

# The run length and recording. n_iter = NULL leaves the length to the
# package: 3000 iterations first, doubled up to max_iter while the runs
# disagree (sample_with_doubling); burn_in = NULL is a third of n_iter.
check_run_length <- function(n_iter, burn_in, thin, n_runs, exchange_every, large_jump_prob,
                             max_iter, p) {
  auto_length <- is.null(n_iter)
  if (auto_length) {
    max_iter <- check_count(max_iter, "max_iter", min = 3000)
    n_iter <- first_pass_iterations
  }
  n_iter <- check_count(n_iter, "n_iter", min = 1)
  auto_burn_in <- is.null(burn_in)
  burn_in <- if (auto_burn_in) default_burn_in(n_iter) else check_count(burn_in, "burn_in", min = 0)
  auto_thin <- is.null(thin)
  thin <- if (auto_thin) default_thin(n_iter, burn_in, p) else check_count(thin, "thin", min = 1)
  n_runs <- check_count(n_runs, "n_runs", min = 1)
  exchange_every <- check_count(exchange_every, "exchange_every", min = 1)
  check_probability(large_jump_prob, "large_jump_prob")
  if (burn_in >= n_iter) {
    stop_arg("`burn_in` (%d) must be smaller than `n_iter` (%d).", burn_in, n_iter)
  }
  if (n_iter - burn_in < thin) {
    stop_arg("`thin` (%d) leaves no recorded draws: it must be at most n_iter - burn_in = %d.",
             thin, n_iter - burn_in)
  }
  list(n_iter = n_iter, burn_in = burn_in, thin = thin, auto_thin = auto_thin, n_runs = n_runs,
       exchange_every = exchange_every, large_jump_prob = large_jump_prob,
       auto_length = auto_length,
       auto_burn_in = auto_burn_in, max_iter = max_iter)
}

# The error scale: fixed at `sigma2` (units of y squared), or learnt from a
# robust start (from the least-squares `residuals` of the scaled data) with
# the prior's floor and scale as multiples of the scaled response's robust
# spread. `sigma2_internal` is on the sampler's scale.
resolve_error_scale <- function(sigma2, sigma_prior, residuals, ys, nu, y_scale) {
  learn <- is.null(sigma2)
  if (learn) {
    sigma_prior <- check_sigma_prior(sigma_prior)
    spread <- robust_spread(ys)
    sigma2 <- starting_sigma2(residuals, ys, nu) * y_scale^2
  } else {
    check_positive(sigma2, "sigma2")
    check_fixed_scale(sigma2 / y_scale^2, sigma2, stats::var(ys))
  }
  list(learn = learn, sigma2 = sigma2, sigma2_internal = sigma2 / y_scale^2,
       sigma_floor = if (learn) sigma_prior[["floor"]] * spread,
       sigma_scale = if (learn) sigma_prior[["scale"]] * spread)
}

# Per-coefficient proposal scales: given, or each coefficient's least-squares
# standard error scale at the starting error scale.
resolve_proposal_scales <- function(coef_scales, sigma2_internal, xs) {
  if (is.null(coef_scales)) return(sqrt(sigma2_internal / colSums(xs^2)))
  check_per_coefficient(coef_scales, ncol(xs), "coef_scales", positive = TRUE)
}

# Samples the runs; when the run length is the package's to choose, doubles
# it (and a chosen burn-in with it), sampling afresh, while the runs disagree
# and the doubled length stays within max_iter; with `temper`, the passes
# after the first also add a tempered chain (retry_ladder()). The progress
# bar says which pass it shows and how long that pass should take: `seconds`
# predicted for the first, the time the one before took times the growth in
# work for the others.
sample_with_doubling <- function(call, xs, ys, settings, scaling, data, run, seconds = NULL,
                                 temper = FALSE) {
  pass <- 1L
  repeat {
    started <- proc.time()[["elapsed"]]
    # One future per run (dispatch.R); the label is the progress bar's message.
    draws <- tryCatch(
      dispatch_runs(xs, ys, settings, pass_label(run, settings$n_iter, pass, seconds)),
      tevka_error_run = function(e) {
        if (length(e$finished)) {
          e$fit <- new_mom_pt(call, e$draws, with_runs(settings, e$finished), scaling, data)
        }
        e$draws <- NULL
        stop(e)
      })
    fit <- new_mom_pt(call, draws, settings, scaling, data)
    if (!run$auto_length || 2L * settings$n_iter > run$max_iter ||
        fit$convergence$status != "disagree") break
    # The next pass samples afresh: without this pass's draws, one pass's
    # draws are in memory at a time. They have outlived enough collections to
    # sit in R's older generations, which only a full collection frees; without
    # one they would stay beside the next pass's, half a fit more at the peak.
    draws <- fit <- NULL
    invisible(gc(verbose = FALSE))
    next_pass <- pass_length(run, 2L * settings$n_iter, length(settings$beta_init))
    settings <- with_run_length(settings, next_pass$n_iter, next_pass$burn_in, next_pass$thin)
    chains <- settings$n_temps
    if (temper) settings <- retry_ladder(settings, min(dim(xs)))
    seconds <- 2 * settings$n_temps / chains * (proc.time()[["elapsed"]] - started)
    pass <- pass + 1L
  }
  fit
}

# `data` holds the design `x`, the response `y` and the `offset` (NULL for
# none) on the original scale.
new_mom_pt <- function(call, draws, settings, scaling, data) {
  x <- data$x
  y <- data$y
  names <- colnames(x)
  inclusion_by_run <- do.call(rbind, lapply(inclusion_estimate_draws(draws), colMeans))
  dimnames(inclusion_by_run) <- list(paste0("run", seq_len(nrow(inclusion_by_run))), names)
  beta_internal <- colMeans(draws$beta_means)
  level_internal <- mean(vapply(draws$intercept_draws, mean, 0))
  slopes <- beta_internal * scaling$y_scale / scaling$x_scale
  intercept <- original_intercept(level_internal, sum(slopes * scaling$x_center), scaling)
  coefficients <- c("(Intercept)" = intercept, stats::setNames(slopes, names))
  fitted <- drop(intercept + x %*% slopes)
  if (!is.null(data$offset)) fitted <- fitted + data$offset
  names(fitted) <- rownames(x)
  fit <- structure(list(
    call = call,
    coefficients = coefficients,
    inclusion = colMeans(inclusion_by_run),
    inclusion_by_run = inclusion_by_run,
    fitted.values = fitted,
    residuals = y - fitted,
    settings = settings,
    scaling = scaling,
    draws = draws,
    x = x,
    y = y,
    offset = data$offset,
    nobs = length(y)
  ), class = "mom_pt")
  fit$convergence <- convergence_verdict(fit)
  fit
}

# The intercept on the original scale from the sampler's (the level at the
# predictors' means, relative to the response's centre) and the slopes times
# the predictors' centres.
original_intercept <- function(level, slopes_at_centre, scaling) {
  scaling$y_center + scaling$y_scale * level - slopes_at_centre
}

# Centres the predictors at their means and the response at the median of
# its least-squares residuals (of its median when least squares is not
# possible), where the intercept starts, and, when asked, scales the
# predictors to unit standard deviation and the response to unit
# outlier-free standard deviation (response_scale()), so that a few outliers
# in the response move neither where the intercept starts nor the scale of
# the standardised effects. Returns the transformed data and residuals with
# the centres and scales.
scale_data <- function(x, y, standardize) {
  x_center <- colMeans(x)
  xc <- sweep(x, 2L, x_center, check.margin = FALSE)
  x_sd <- sqrt(colSums(xc^2) / max(nrow(x) - 1, 1))
  # Constant up to rounding, relative to where the column lies, so that a
  # predictor measured in tiny units is not taken for a constant.
  constant <- x_sd == 0 | x_sd < 1e-12 * abs(x_center)
  if (any(constant)) {
    n <- sum(constant)
    stop_arg("%s %s %s constant; remove %s (the model has an intercept of its own).",
             plural(n, "Predictor"), quote_names(colnames(x)[constant]), plural(n, "is", "are"),
             plural(n, "it", "them"))
  }
  if (!(stats::sd(y) > 0)) stop_arg("`y` is constant; there is nothing to explain.")
  # The centred columns are orthogonal to the intercept, so least squares
  # without one gives the slopes of the fit with one.
  residuals <- if (nrow(x) > ncol(x) + 1) stats::lm.fit(xc, y)$residuals else y
  y_center <- stats::median(residuals)
  x_scale <- if (standardize) x_sd else rep(1, ncol(x))
  y_scale <- if (standardize) response_scale(y, residuals) else 1
  list(x = sweep(xc, 2L, x_scale, "/", check.margin = FALSE), y = (y - y_center) / y_scale,
       residuals = (residuals - y_center) / y_scale, x_center = x_center, x_scale = x_scale,
       y_center = y_center, y_scale = y_scale)
}

# Predictors that the data cannot tell apart: copies of each other (up to sign
# and scale), and, when there are more observations than predictors, columns
# that are linear combinations of others. Their evidence is split between
# them, so say so.
warn_about_collinearity <- function(xs) {
  if (ncol(xs) < 2) return(invisible())
  names <- colnames(xs)
  twins <- perfectly_correlated_pairs(xs)
  found <- sprintf("`%s` and `%s` are perfectly correlated", names[twins[, 1]], names[twins[, 2]])
  if (nrow(xs) > ncol(xs)) {
    decomposition <- qr(xs, tol = 1e-9)
    if (decomposition$rank < ncol(xs)) {
      basis <- decomposition$pivot[seq_len(decomposition$rank)]
      aliased <- setdiff(decomposition$pivot[-seq_len(decomposition$rank)], twins)
      for (a in aliased) {
        weights <- qr.coef(qr(xs[, basis, drop = FALSE]), xs[, a])
        members <- basis[abs(weights) > 1e-8 * max(abs(weights))]
        found <- c(found, sprintf("`%s` is a linear combination of %s", names[a],
                                  quote_names(names[members])))
      }
    }
  }
  if (length(found)) {
    warn_tevka(
      "tevka_warning_collinear",
      "Collinear predictors: %s. The data cannot tell them apart, so the evidence for their effects is split between them; remove the redundant ones.", # nolint: line_length_linter.
      paste(found, collapse = "; "))
  }
}

# The pairs of columns (a < b, a two-column matrix) whose correlation is 1 or
# -1 to within 1e-10. Perfect twins are the same unit vector up to sign, so
# they project onto any fixed direction at the same point: sorting the
# projections (sign made positive) leaves only neighbours to compare, in
# O(n p + p log p) time and O(p) memory, where all correlations would take
# O(n p^2) and a p x p matrix.
perfectly_correlated_pairs <- function(xs) {
  units <- sweep(xs, 2L, sqrt(colSums(xs^2)), "/", check.margin = FALSE)
  direction <- cos(seq_len(nrow(xs)))
  projection <- abs(drop(crossprod(units, direction)))
  order <- order(projection)
  sorted <- projection[order]
  # |u_a - u_b| < 1.5e-5 when |r| > 1 - 1e-10, and projections differ by at
  # most that times |direction|.
  tolerance <- 1.5e-5 * sqrt(sum(direction^2))
  pairs <- list()
  for (i in seq_len(length(order) - 1L)) {
    m <- i + 1L
    while (m <= length(order) && sorted[m] - sorted[i] <= tolerance) {
      a <- order[i]
      b <- order[m]
      if (abs(sum(units[, a] * units[, b])) > 1 - 1e-10) {
        pairs[[length(pairs) + 1L]] <- sort(c(a, b))
      }
      m <- m + 1L
    }
  }
  if (!length(pairs)) return(matrix(integer(), 0L, 2L))
  pairs <- do.call(rbind, pairs)
  pairs[order(pairs[, 2], pairs[, 1]), , drop = FALSE]
}

# The standard deviation of the response over the observations whose
# least-squares residuals `r` lie within `reach` median absolute deviations
# of their median: without the outliers in the response, which would widen
# it and shrink every standardised effect, and for data without such
# outliers the ordinary standard deviation (t errors with 3 degrees of
# freedom lose about 1% of their observations to it).
response_scale <- function(y, r, reach = 5) {
  spread <- stats::mad(r)
  kept <- if (spread > 0) abs(r - stats::median(r)) <= reach * spread else rep(TRUE, length(y))
  if (sum(kept) < 2 || !(stats::sd(y[kept]) > 0)) return(stats::sd(y))
  stats::sd(y[kept])
}

# A robust spread of the (sampler-scale) response: its median absolute
# deviation, scaled to estimate a normal's sd, or its sd when over half the
# values are equal.
robust_spread <- function(y) {
  spread <- stats::mad(y)
  if (!(spread > 0)) spread <- stats::sd(y)
  spread
}

# Where a learnt error scale starts: the squared Student-t scale from the
# median absolute deviation of the least-squares residuals `r` (y itself when
# least squares is not possible); when the predictors fit y exactly, a
# quarter of y's robust spread, squared.
starting_sigma2 <- function(r, y, nu) {
  scale <- stats::median(abs(r - stats::median(r))) / stats::qt(0.75, nu)
  if (!(scale > 0)) scale <- sqrt(mean(r^2))
  if (!(scale > 0)) scale <- robust_spread(y) / 4
  scale^2
}
