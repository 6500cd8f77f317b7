// The log posterior of one chain, computed once per run by init_chain_caches
// and afterwards only by increments: a change is evaluated by forming the
// proposed residuals and their terms (rows.h), then summing the terms;
// committing it swaps those buffers in.
#include "sampler/chain_state.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "sampler/rows.h"

namespace {

// The term of a residual under chain k's error scale and degrees of freedom.
ObsLoglik chain_obs_loglik(const SamplerConfig& cfg, const ChainState& chains, int k) {
    // The two log-density constants come from the chain's cache, so no evaluation recomputes them.
    // They must belong to the same tail and error scale as the exponent beside them, which is why
    // commit_error_model and commit_nu_change store them together.
    return ObsLoglik(cfg, chains.tail[k].exponent, chains.t_log_const[k],
                     chains.t_inv_nu_sigma2[k]);
}

// The priors of a chain's learnt hyperparameters and intercept.
struct HyperLogPriors {
    // Held by value: an evaluation copies the chain's four priors, overwrites the one belonging to
    // the parameter it proposes, and passes the copy to chain_logpost, so the chain's own caches
    // stay as they were.
    double sigma;
    double inclusion;
    double nu;
    double intercept;
};

HyperLogPriors chain_hyper_logpriors(const ChainState& chains, int k) {
    return HyperLogPriors{chains.sigma_logprior[k], chains.inclusion_logprior[k],
                          chains.nu_logprior[k], chains.intercept_logprior[k]};
}

// The log posterior from its parts; each prior enters only when its parameter
// is learnt, in the order error scale, inclusion probability, degrees of
// freedom, intercept.
double chain_logpost(const SamplerConfig& cfg, double loglik, double logprior,
                     const HyperLogPriors& hyper) {
    // With loglik -120, logprior -30, a learnt scale with prior -2 and the rest fixed, the result
    // is -152. Floating-point sums depend on their order, so this order must match the one in
    // init_chain_caches, or a recomputed log posterior could differ in its last bits.
    double logpost = loglik + logprior;
    if (cfg.scale.learn) logpost = logpost + hyper.sigma;
    if (cfg.inclusion.learn) logpost = logpost + hyper.inclusion;
    if (cfg.degrees_of_freedom.learn) logpost = logpost + hyper.nu;
    if (cfg.intercept.learn) logpost = logpost + hyper.intercept;
    return logpost;
}

// The same, with chain k's own hyperparameters' priors.
double chain_logpost(const SamplerConfig& cfg, const ChainState& chains, int k, double loglik,
                     double logprior) {
    // For changes of coefficients, which leave the error scale, nu, the odds and the intercept
    // alone, so their cached priors still hold.
    return chain_logpost(cfg, loglik, logprior, chain_hyper_logpriors(chains, k));
}

// Chain k's error scale: the call's own value while it is fixed, so that a
// fixed scale enters new constants exactly as it entered the call's.
double chain_sigma2(const SamplerConfig& cfg, const ChainState& chains, int k) {
    // exp(log(x)) need not round back to x, so the stored logarithm is used only where the scale
    // is learnt.
    return cfg.scale.learn ? std::exp(chains.log_sigma2[k]) : cfg.sigma2;
}

}  // namespace

// Sizes the vectors and aims the pointers; the likelihoods and posteriors mean nothing until
// init_chain_caches has run. K, p and n are declared first in the class and so are initialised
// before the vectors sized from them. The pointers refer into this object's own buffers, so those
// buffers must not be resized afterwards.
ChainState::ChainState(const SamplerConfig& cfg)
    : K(cfg.n_temps),
      p(cfg.p),
      n(cfg.n),
      beta(static_cast<std::size_t>(K) * p),
      coef_logprior(K),
      loglik(K),
      logprior(K),
      logpost(K),
      resid(K),
      terms(K),
      log_sigma2(K, std::log(cfg.sigma2)),
      sigma_logprior(K, 0.0),
      tail(K, cfg.tail),
      log_nu_excess(K),
      nu_logprior(K, 0.0),
      t_log_const(K, cfg.t_log_const),
      t_inv_nu_sigma2(K, cfg.t_inv_nu_sigma2),
      odds(K, cfg.prior.odds),
      logit_w(K),
      inclusion_logprior(K, 0.0),
      intercept(K, 0.0),
      intercept_logprior(K, 0.0),
      resid_buffers_(static_cast<std::size_t>(K + 1) * n),
      term_buffers_(static_cast<std::size_t>(K + 1) * n),
      coef_logprior_buffers_(static_cast<std::size_t>(K + 1) * p) {
    // Chain k starts in slot k: with K = 2 and n = 3 the residuals of chains 0 and 1 start at
    // offsets 0 and 3. Commits and exchanges later shuffle the pointers, so a chain's data must be
    // reached through its pointer and not by computing the offset again.
    for (int k = 0; k < K; ++k) {
        resid[k] = resid_buffers_.data() + static_cast<std::size_t>(k) * n;
        terms[k] = term_buffers_.data() + static_cast<std::size_t>(k) * n;
        coef_logprior[k] = coef_logprior_buffers_.data() + static_cast<std::size_t>(k) * p;
    }
    // The extra slot, at offset 6 in that example, is scratch shared by the chains. Only one
    // proposal can therefore wait in a buffer: a further evaluation that writes it, even for
    // another chain, overwrites what the earlier proposal's commit would swap in.
    proposed_resid = resid_buffers_.data() + static_cast<std::size_t>(K) * n;
    proposed_terms = term_buffers_.data() + static_cast<std::size_t>(K) * n;
    proposed_coef_logprior = coef_logprior_buffers_.data() + static_cast<std::size_t>(K) * p;
}

// Expects the coefficients to be set already, since they are read here and not written. It writes
// through the current pointers, so it works whichever slots earlier swaps left the chains with.
void init_chain_caches(const SamplerConfig& cfg, const Host& host, ChainState& chains,
                       RowWorkers& workers) {
    for (int k = 0; k < chains.K; ++k) {
        // Every run starts each chain at the call's error scale, nu and odds.
        chains.log_sigma2[k] = std::log(cfg.sigma2);
        chains.tail[k] = cfg.tail;
        // Finite only for finite nu above 1. For nu = 5 it is log 4, about 1.386, and
        // evaluate_nu_change maps it back with 1 + exp.
        chains.log_nu_excess[k] = std::log(cfg.nu - 1.0);
        chains.t_log_const[k] = cfg.t_log_const;
        chains.t_inv_nu_sigma2[k] = cfg.t_inv_nu_sigma2;
        chains.odds[k] = cfg.prior.odds;
        // The logit is the difference of the two logs: for an inclusion probability of 0.2, -1.609
        // + 0.223 = -1.386, which is log(0.2 / 0.8).
        chains.logit_w[k] = cfg.prior.odds.log_w - cfg.prior.odds.log1m_w;
        // Every run starts its intercept at 0, where the response is centred,
        // so the residuals are y - X beta.
        chains.intercept[k] = 0.0;
        const double* beta = chains.chain_beta(k);
        double* resid = chains.resid[k];
        // Fitted values accumulate column by column, so each observation's sum
        // still adds its products in increasing j.
        for (int i = 0; i < cfg.n; ++i) resid[i] = 0.0;
        for (int j = 0; j < cfg.p; ++j) {
            const double* x = cfg.column(j);
            const double b = beta[j];
            for (int i = 0; i < cfg.n; ++i) resid[i] += x[i] * b;
        }
        // Until here the buffer held the fitted values; this turns it into residuals in place, so
        // no separate array for the fit is needed.
        for (int i = 0; i < cfg.n; ++i) resid[i] = cfg.y[i] - resid[i];
        // The terms go straight into the chain's own buffer, not into the scratch one, so nothing
        // has to be swapped afterwards.
        const ResidualRows job{chain_obs_loglik(cfg, chains, k), resid, chains.terms[k]};
        chains.loglik[k] = filled_loglik(workers, &fill_residual_rows, &job, chains.terms[k]);

        double* prior = chains.chain_coef_logprior(k);
        // Summed afresh in increasing j, as evaluate_inclusion_change does too; the coefficient
        // moves afterwards adjust this sum by differences.
        double logprior = 0.0;
        for (int j = 0; j < cfg.p; ++j) {
            prior[j] = coef_log_prior(cfg.prior, chains.odds[k], host, beta[j]);
            logprior += prior[j];
        }
        chains.logprior[k] = logprior;
        // From here the log posterior is built up in the order chain_logpost uses. A prior whose
        // parameter is fixed is skipped and keeps the 0 the constructor gave it.
        chains.logpost[k] = chains.logprior[k] + chains.loglik[k];
        if (cfg.scale.learn) {
            chains.sigma_logprior[k] = sigma2_log_prior(cfg.scale.prior, chains.log_sigma2[k]);
            chains.logpost[k] = chains.logpost[k] + chains.sigma_logprior[k];
        }
        if (cfg.inclusion.learn) {
            chains.inclusion_logprior[k] = inclusion_log_prior(cfg.inclusion.prior, chains.odds[k]);
            chains.logpost[k] = chains.logpost[k] + chains.inclusion_logprior[k];
        }
        if (cfg.degrees_of_freedom.learn) {
            chains.nu_logprior[k] =
                nu_log_prior(cfg.degrees_of_freedom.prior, chains.log_nu_excess[k], cfg.nu);
            chains.logpost[k] = chains.logpost[k] + chains.nu_logprior[k];
        }
        if (cfg.intercept.learn) {
            chains.intercept_logprior[k] = cfg.intercept.log_prior(chains.intercept[k]);
            chains.logpost[k] = chains.logpost[k] + chains.intercept_logprior[k];
        }
    }
}

// The chain state is const, yet the scratch buffers are written: constness covers the pointers in
// it, not the doubles they point to. To accept the result, pass it to commit_coordinate_change
// with the same k and j before anything else changes the chain or the scratch buffers.
CoordinateProposal evaluate_coordinate_change(const SamplerConfig& cfg, const Host& host,
                                              const ChainState& chains, RowWorkers& workers, int k,
                                              int j, double new_value) {
    CoordinateProposal proposal;
    proposal.new_value = new_value;
    // The residuals include -x beta, so they move by -x delta: taking the coefficient from 0.5 to
    // 0.8 gives delta 0.3, and a row with x = 2 and residual 1 goes to 0.4.
    proposal.delta = new_value - chains.chain_beta(k)[j];
    const ShiftedResidual shifted{chain_obs_loglik(cfg, chains, k), chains.resid[k], cfg.column(j),
                                  proposal.delta};
    // The commit repeats this test with the same column and delta to learn which buffers were
    // filled. On this branch proposed_resid does not receive the new residuals.
    if (uses_cached_terms(cfg, j, proposal.delta)) {
        // Column j's nonzero rows are the entries of nonzero_rows from nonzero_start[j] up to, but
        // not including, nonzero_start[j + 1]: starts of 10 and 13 mean the three entries 10, 11
        // and 12.
        const std::size_t first = cfg.nonzero_start[j];
        const SparseRows job{shifted, chains.terms[k], cfg.nonzero_rows.data() + first,
                             cfg.nonzero_start[j + 1] - first, chains.proposed_terms};
        // The row count decides whether the workers take part. By either route proposed_terms must
        // end up with the terms of all n rows, untouched ones included, because the commit swaps
        // in the whole buffer.
        proposal.loglik =
            shares_sparse_rows(workers, job.count, cfg.n)
                ? filled_loglik(workers, &fill_sparse_rows, &job, chains.proposed_terms)
                : sparse_shifted_loglik(job, cfg.n);
    } else {
        // Fills both scratch buffers, residuals and terms, so the commit can swap both.
        proposal.loglik =
            shifted_loglik(workers, shifted, chains.proposed_resid, chains.proposed_terms);
    }
    proposal.coef_logprior = coef_log_prior(cfg.prior, chains.odds[k], host, new_value);
    // Only coefficient j's share is replaced, which avoids a sum over p: a log prior of -10 with
    // the old share -1.5 and the new one -2 becomes -10.5.
    proposal.logprior =
        (chains.logprior[k] - chains.chain_coef_logprior(k)[j]) + proposal.coef_logprior;
    proposal.logpost = chain_logpost(cfg, chains, k, proposal.loglik, proposal.logprior);
    return proposal;
}

// Makes the proposal the chain's state without evaluating any density again. It relies on
// proposed_terms, and for a dense change proposed_resid, still holding what this proposal's
// evaluation wrote.
void commit_coordinate_change(const SamplerConfig& cfg, ChainState& chains, int k, int j,
                              const CoordinateProposal& proposal) {
    chains.chain_beta(k)[j] = proposal.new_value;
    double* resid = chains.resid[k];
    const double* x = cfg.column(j);
    const double delta = proposal.delta;
    // Tested with the stored delta, so the branch is the one the evaluation took; taking the other
    // would swap in residuals that belong to some earlier proposal.
    if (uses_cached_terms(cfg, j, delta)) {
        // Only the nonzero rows' residuals change.
        const int* rows = cfg.nonzero_rows.data();
        for (std::size_t q = cfg.nonzero_start[j]; q < cfg.nonzero_start[j + 1]; ++q) {
            const int i = rows[q];
            resid[i] = resid[i] - x[i] * delta;
        }
    } else {
        // The chain's old buffer becomes the scratch one, so accepting costs a pointer swap
        // instead of a copy of n values.
        std::swap(chains.resid[k], chains.proposed_resid);
    }
    // Outside the branch because both routes of the evaluation write proposed_terms.
    std::swap(chains.terms[k], chains.proposed_terms);
    chains.loglik[k] = proposal.loglik;
    chains.chain_coef_logprior(k)[j] = proposal.coef_logprior;
    chains.logprior[k] = proposal.logprior;
    chains.logpost[k] = proposal.logpost;
}

// The columns a and b must differ: with a equal to b the same cached log prior would be taken off
// twice and the column shifted twice.
PairProposal evaluate_pair_change(const SamplerConfig& cfg, const Host& host,
                                  const ChainState& chains, RowWorkers& workers, int k, int a,
                                  int b, double new_a, double new_b) {
    const double* beta = chains.chain_beta(k);
    const double* coef_logprior = chains.chain_coef_logprior(k);
    PairProposal proposal;
    proposal.new_a = new_a;
    proposal.new_b = new_b;
    proposal.delta_a = new_a - beta[a];
    proposal.delta_b = new_b - beta[b];
    const PairShiftedResidual shifted{chain_obs_loglik(cfg, chains, k),
                                      chains.resid[k],
                                      cfg.column(a),
                                      cfg.column(b),
                                      proposal.delta_a,
                                      proposal.delta_b};
    // Both columns mostly zeros: where both are zero the residual, and so its
    // term, is unchanged; only the other rows are evaluated afresh.
    const std::size_t count = (cfg.nonzero_start[a + 1] - cfg.nonzero_start[a]) +
                              (cfg.nonzero_start[b + 1] - cfg.nonzero_start[b]);
    // The count is an upper bound, since a row nonzero in both columns is counted twice: rows {1,
    // 4} and {4, 7} give 4 although three rows change. The outcome is stored in the proposal
    // because it depends on the workers, which commit_pair_change does not receive.
    proposal.sparse = uses_cached_terms(cfg, a, proposal.delta_a) &&
                      uses_cached_terms(cfg, b, proposal.delta_b) &&
                      !shares_sparse_rows(workers, count, cfg.n);
    if (proposal.sparse) {
        proposal.loglik =
            sparse_pair_loglik(cfg, a, b, shifted, chains.terms[k], chains.proposed_terms);
    } else {
        // Also reached by two mostly-zero columns when their count is large enough to share among
        // the workers; every row is then evaluated and proposed_resid is filled.
        proposal.loglik =
            shifted_loglik(workers, shifted, chains.proposed_resid, chains.proposed_terms);
    }
    proposal.coef_logprior_a = coef_log_prior(cfg.prior, chains.odds[k], host, new_a);
    proposal.coef_logprior_b = coef_log_prior(cfg.prior, chains.odds[k], host, new_b);
    // One coefficient's share is exchanged completely before the other's, the same order of
    // operations as the loops in evaluate_block_change and evaluate_pair_swap.
    proposal.logprior =
        (((chains.logprior[k] - coef_logprior[a]) + proposal.coef_logprior_a) - coef_logprior[b]) +
        proposal.coef_logprior_b;
    proposal.logpost = chain_logpost(cfg, chains, k, proposal.loglik, proposal.logprior);
    return proposal;
}

// Reads the route from proposal.sparse instead of testing the columns again, so the residuals are
// updated the way the evaluation left them.
void commit_pair_change(const SamplerConfig& cfg, ChainState& chains, int k, int a, int b,
                        const PairProposal& proposal) {
    double* beta = chains.chain_beta(k);
    beta[a] = proposal.new_a;
    beta[b] = proposal.new_b;
    if (proposal.sparse) {
        // Only the rows where either column is nonzero change, by the very
        // expression the evaluation used.
        double* resid = chains.resid[k];
        const double* x_a = cfg.column(a);
        const double* x_b = cfg.column(b);
        // The update is in place, so it depends on a row where both columns are nonzero being
        // visited once; a second visit would subtract the changes again. The columns are indexed
        // by row i itself, not by position among the nonzeros.
        for_pair_nonzero_rows(cfg, a, b, [&](int i) {
            resid[i] = (resid[i] - x_a[i] * proposal.delta_a) - x_b[i] * proposal.delta_b;
        });
    } else {
        std::swap(chains.resid[k], chains.proposed_resid);
    }
    std::swap(chains.terms[k], chains.proposed_terms);
    chains.loglik[k] = proposal.loglik;
    double* coef_logprior = chains.chain_coef_logprior(k);
    coef_logprior[a] = proposal.coef_logprior_a;
    coef_logprior[b] = proposal.coef_logprior_b;
    chains.logprior[k] = proposal.logprior;
    chains.logpost[k] = proposal.logpost;
}

// The caller's arrays x, delta and coef_logprior need room for count entries. The first two are
// read through pointers while the rows are evaluated, and coef_logprior must be kept for the
// commit, because BlockProposal holds only totals.
BlockProposal evaluate_block_change(const SamplerConfig& cfg, const Host& host,
                                    const ChainState& chains, RowWorkers& workers, int k,
                                    const int* columns, const double* new_values, int count,
                                    const double** x, double* delta, double* coef_logprior) {
    const double* beta = chains.chain_beta(k);
    const double* current = chains.chain_coef_logprior(k);
    double logprior = chains.logprior[k];
    // The old share is read from the chain's cache, which this loop does not update, so the
    // columns must be distinct: a repeated one would have its old share removed twice. A count of
    // 0 leaves the log prior as it is.
    for (int q = 0; q < count; ++q) {
        x[q] = cfg.column(columns[q]);
        delta[q] = new_values[q] - beta[columns[q]];
        coef_logprior[q] = coef_log_prior(cfg.prior, chains.odds[k], host, new_values[q]);
        logprior = (logprior - current[columns[q]]) + coef_logprior[q];
    }
    const BlockShiftedResidual shifted{chain_obs_loglik(cfg, chains, k), chains.resid[k], x, delta,
                                       count};
    BlockProposal proposal;
    // There is no sparse route here, so both scratch buffers are filled whatever the columns hold,
    // and the commit can swap without a test.
    proposal.loglik =
        shifted_loglik(workers, shifted, chains.proposed_resid, chains.proposed_terms);
    proposal.logprior = logprior;
    proposal.logpost = chain_logpost(cfg, chains, k, proposal.loglik, proposal.logprior);
    return proposal;
}

// Must be given the same columns, new_values, count and coef_logprior as the evaluation; nothing
// here checks that they agree with the totals in the proposal.
void commit_block_change(ChainState& chains, int k, const int* columns, const double* new_values,
                         const double* coef_logprior, int count, const BlockProposal& proposal) {
    double* beta = chains.chain_beta(k);
    double* logprior_of = chains.chain_coef_logprior(k);
    for (int q = 0; q < count; ++q) {
        beta[columns[q]] = new_values[q];
        logprior_of[columns[q]] = coef_logprior[q];
    }
    std::swap(chains.resid[k], chains.proposed_resid);
    std::swap(chains.terms[k], chains.proposed_terms);
    chains.loglik[k] = proposal.loglik;
    chains.logprior[k] = proposal.logprior;
    chains.logpost[k] = proposal.logpost;
}

// The four columns must be distinct, in the order leaving pair, then incoming pair: for {3, 7, 2,
// 9}, coefficients 3 and 7 leave and 2 and 9 come in. The likelihood sees the leaving pair only
// through base, so base must have been computed for new_values[0] and new_values[1].
PairSwapProposal evaluate_pair_swap(const SamplerConfig& cfg, const Host& host,
                                    const ChainState& chains, RowWorkers& workers, int k,
                                    const int* columns, const double* new_values,
                                    const double* base) {
    const double* beta = chains.chain_beta(k);
    const double* coef_logprior = chains.chain_coef_logprior(k);
    PairSwapProposal proposal;
    for (int q = 0; q < 4; ++q) {
        proposal.columns[q] = columns[q];
        proposal.new_values[q] = new_values[q];
    }
    proposal.delta_in[0] = new_values[2] - beta[columns[2]];
    proposal.delta_in[1] = new_values[3] - beta[columns[3]];
    // Shifts base, not the chain's residuals; starting from the latter would lose the leaving
    // pair's change.
    const PairShiftedResidual shifted{chain_obs_loglik(cfg, chains, k),
                                      base,
                                      cfg.column(columns[2]),
                                      cfg.column(columns[3]),
                                      proposal.delta_in[0],
                                      proposal.delta_in[1]};
    proposal.loglik =
        shifted_loglik(workers, shifted, chains.proposed_resid, chains.proposed_terms);
    double logprior = chains.logprior[k];
    // Runs over all four coefficients, although only two deltas were formed above: base carries
    // the leaving pair's effect on the residuals, but not on the log prior.
    for (int q = 0; q < 4; ++q) {
        proposal.coef_logprior[q] = coef_log_prior(cfg.prior, chains.odds[k], host, new_values[q]);
        logprior = (logprior - coef_logprior[columns[q]]) + proposal.coef_logprior[q];
    }
    proposal.logprior = logprior;
    proposal.logpost = chain_logpost(cfg, chains, k, proposal.loglik, proposal.logprior);
    return proposal;
}

// Needs no arrays from the caller, since the proposal carries its own columns and values. The
// swapped-in residuals already include both pairs' changes, so base is not needed any more.
void commit_pair_swap(ChainState& chains, int k, const PairSwapProposal& proposal) {
    double* beta = chains.chain_beta(k);
    double* coef_logprior = chains.chain_coef_logprior(k);
    for (int q = 0; q < 4; ++q) {
        beta[proposal.columns[q]] = proposal.new_values[q];
        coef_logprior[proposal.columns[q]] = proposal.coef_logprior[q];
    }
    std::swap(chains.resid[k], chains.proposed_resid);
    std::swap(chains.terms[k], chains.proposed_terms);
    chains.loglik[k] = proposal.loglik;
    chains.logprior[k] = proposal.logprior;
    chains.logpost[k] = proposal.logpost;
}

namespace {

// Chain k's log-likelihood at its residuals under the error model of `tail`
// and error scale sigma2.
ErrorModelLoglik error_model_loglik(const SamplerConfig& cfg, const ChainState& chains,
                                    RowWorkers& workers, int k, const TailConstants& tail,
                                    double sigma2) {
    // The tail and the scale are arguments, not read from the chain, so a proposed value can be
    // tried before it is stored. The residuals do not depend on either, hence only proposed_terms
    // is written.
    const ErrorTermConstants constants = error_term_constants(cfg, tail, sigma2);
    const ResidualRows job{
        ObsLoglik(cfg, tail.exponent, constants.log_const, constants.inv_nu_sigma2),
        chains.resid[k], chains.proposed_terms};
    // The constants are returned with the likelihood so that the commit stores the very values the
    // terms were computed with.
    return ErrorModelLoglik{
        constants.log_const, constants.inv_nu_sigma2,
        filled_loglik(workers, &fill_residual_rows, &job, chains.proposed_terms)};
}

// What accepting a proposed error model changes in chain k, whichever of its
// parameters was proposed.
void commit_error_model(ChainState& chains, int k, const ErrorModelLoglik& error, double logpost) {
    // The constants and the terms have to change together: later sparse evaluations combine the
    // cached terms of untouched rows with new terms computed from these constants. The residuals
    // stay, so their buffers are not swapped.
    chains.t_log_const[k] = error.log_const;
    chains.t_inv_nu_sigma2[k] = error.inv_nu_sigma2;
    std::swap(chains.terms[k], chains.proposed_terms);
    chains.loglik[k] = error.loglik;
    chains.logpost[k] = logpost;
}

}  // namespace

// The caller supplies sigma_logprior, which must be the prior at this same log_sigma2. The
// coefficients' log prior is reused unchanged, as it does not depend on the error scale here.
ScaleProposal evaluate_scale_change(const SamplerConfig& cfg, const ChainState& chains,
                                    RowWorkers& workers, int k, double log_sigma2,
                                    double sigma_logprior) {
    ScaleProposal proposal;
    proposal.log_sigma2 = log_sigma2;
    proposal.error =
        error_model_loglik(cfg, chains, workers, k, chains.tail[k], std::exp(log_sigma2));
    proposal.sigma_logprior = sigma_logprior;
    HyperLogPriors hyper = chain_hyper_logpriors(chains, k);
    // Replaces the current scale's prior in the local copy; the other three keep the chain's
    // values.
    hyper.sigma = sigma_logprior;
    proposal.logpost = chain_logpost(cfg, proposal.error.loglik, chains.logprior[k], hyper);
    return proposal;
}

// Stores the two values specific to the scale; commit_error_model does what a change of nu needs
// as well.
void commit_scale_change(ChainState& chains, int k, const ScaleProposal& proposal) {
    chains.log_sigma2[k] = proposal.log_sigma2;
    chains.sigma_logprior[k] = proposal.sigma_logprior;
    commit_error_model(chains, k, proposal.error, proposal.logpost);
}

// Like evaluate_scale_change, but the tail constants are proposed and the scale is kept. The
// nu_logprior passed in must belong to this same log_nu_excess.
DegreesOfFreedomProposal evaluate_nu_change(const SamplerConfig& cfg, const ChainState& chains,
                                            RowWorkers& workers, int k, double log_nu_excess,
                                            double nu_logprior) {
    DegreesOfFreedomProposal proposal;
    proposal.log_nu_excess = log_nu_excess;
    // The exponential is not negative, so no proposal puts nu below 1; a log_nu_excess of log 4
    // gives nu = 5.
    proposal.tail = tail_constants(1.0 + std::exp(log_nu_excess));
    proposal.error =
        error_model_loglik(cfg, chains, workers, k, proposal.tail, chain_sigma2(cfg, chains, k));
    proposal.nu_logprior = nu_logprior;
    HyperLogPriors hyper = chain_hyper_logpriors(chains, k);
    hyper.nu = nu_logprior;
    proposal.logpost = chain_logpost(cfg, proposal.error.loglik, chains.logprior[k], hyper);
    return proposal;
}

// The tail is stored here because commit_error_model sets only the two constants derived from it;
// without this line the chain would pair the old exponent with new constants.
void commit_nu_change(ChainState& chains, int k, const DegreesOfFreedomProposal& proposal) {
    chains.log_nu_excess[k] = proposal.log_nu_excess;
    chains.tail[k] = proposal.tail;
    chains.nu_logprior[k] = proposal.nu_logprior;
    commit_error_model(chains, k, proposal.error, proposal.logpost);
}

// Takes no workers, since the residuals and the likelihood do not depend on the inclusion
// probability: chains.loglik[k] is reused as it stands.
InclusionProposal evaluate_inclusion_change(const SamplerConfig& cfg, const Host& host,
                                            const ChainState& chains, int k, double logit_w) {
    InclusionProposal proposal;
    proposal.logit_w = logit_w;
    proposal.odds = odds_from_logit(logit_w);
    const double* beta = chains.chain_beta(k);
    double* prior = chains.proposed_coef_logprior;
    double logprior = 0.0;
    // The odds enter the prior of every coefficient, so no cached share can be kept. The total is
    // summed from zero, so accepting it also drops any rounding that the coefficient moves'
    // differences had built up in chains.logprior[k].
    for (int j = 0; j < cfg.p; ++j) {
        prior[j] = coef_log_prior(cfg.prior, proposal.odds, host, beta[j]);
        logprior += prior[j];
    }
    proposal.logprior = logprior;
    // Computed here from the proposed odds, whereas the scale and nu evaluations are handed their
    // prior by the caller.
    proposal.inclusion_logprior = inclusion_log_prior(cfg.inclusion.prior, proposal.odds);
    HyperLogPriors hyper = chain_hyper_logpriors(chains, k);
    hyper.inclusion = proposal.inclusion_logprior;
    proposal.logpost = chain_logpost(cfg, chains.loglik[k], logprior, hyper);
    return proposal;
}

// The odds and the coefficients' log priors must change together, because later coefficient moves
// subtract a cached share and add one computed under chains.odds[k]. The residual and term buffers
// are not touched.
void commit_inclusion_change(ChainState& chains, int k, const InclusionProposal& proposal) {
    chains.logit_w[k] = proposal.logit_w;
    chains.odds[k] = proposal.odds;
    std::swap(chains.coef_logprior[k], chains.proposed_coef_logprior);
    chains.logprior[k] = proposal.logprior;
    chains.inclusion_logprior[k] = proposal.inclusion_logprior;
    chains.logpost[k] = proposal.logpost;
}

// Treats the intercept as the coefficient of a column of ones, so the single-column shift serves
// unchanged: going from 0 to 0.25 lowers each residual by 0.25.
InterceptProposal evaluate_intercept_change(const SamplerConfig& cfg, const ChainState& chains,
                                            RowWorkers& workers, int k, double intercept) {
    InterceptProposal proposal;
    proposal.intercept = intercept;
    const ShiftedResidual shifted{chain_obs_loglik(cfg, chains, k), chains.resid[k],
                                  cfg.intercept.ones.data(), intercept - chains.intercept[k]};
    proposal.loglik =
        shifted_loglik(workers, shifted, chains.proposed_resid, chains.proposed_terms);
    proposal.intercept_logprior = cfg.intercept.log_prior(intercept);
    HyperLogPriors hyper = chain_hyper_logpriors(chains, k);
    hyper.intercept = proposal.intercept_logprior;
    proposal.logpost = chain_logpost(cfg, proposal.loglik, chains.logprior[k], hyper);
    return proposal;
}

// The evaluation fills both scratch buffers, so both are swapped. The coefficients and their log
// prior are not affected.
void commit_intercept_change(ChainState& chains, int k, const InterceptProposal& proposal) {
    chains.intercept[k] = proposal.intercept;
    chains.intercept_logprior[k] = proposal.intercept_logprior;
    std::swap(chains.resid[k], chains.proposed_resid);
    std::swap(chains.terms[k], chains.proposed_terms);
    chains.loglik[k] = proposal.loglik;
    chains.logpost[k] = proposal.logpost;
}

// The chains a and b must differ, as swap_ranges requires ranges that do not overlap. Inverse
// temperatures are kept in the configuration by chain index and stay in place, so the states move
// between temperatures. A per-chain value added to ChainState must be swapped here too, or it
// would stay behind with the wrong state.
void exchange_chain_states(ChainState& chains, int a, int b) {
    // The coefficients are the one part exchanged value by value, because chain_beta finds them by
    // offset k * p and not through a pointer.
    std::swap_ranges(chains.chain_beta(a), chains.chain_beta(a) + chains.p, chains.chain_beta(b));
    std::swap(chains.resid[a], chains.resid[b]);
    std::swap(chains.terms[a], chains.terms[b]);
    std::swap(chains.coef_logprior[a], chains.coef_logprior[b]);
    std::swap(chains.loglik[a], chains.loglik[b]);
    std::swap(chains.logprior[a], chains.logprior[b]);
    std::swap(chains.logpost[a], chains.logpost[b]);
    // The error scale, the tail and their constants must travel with the terms, which were
    // computed under them.
    std::swap(chains.log_sigma2[a], chains.log_sigma2[b]);
    std::swap(chains.sigma_logprior[a], chains.sigma_logprior[b]);
    std::swap(chains.tail[a], chains.tail[b]);
    std::swap(chains.log_nu_excess[a], chains.log_nu_excess[b]);
    std::swap(chains.nu_logprior[a], chains.nu_logprior[b]);
    std::swap(chains.t_log_const[a], chains.t_log_const[b]);
    std::swap(chains.t_inv_nu_sigma2[a], chains.t_inv_nu_sigma2[b]);
    // Likewise the odds go with the coefficient log priors swapped above, which were computed from
    // them.
    std::swap(chains.odds[a], chains.odds[b]);
    std::swap(chains.logit_w[a], chains.logit_w[b]);
    std::swap(chains.inclusion_logprior[a], chains.inclusion_logprior[b]);
    // The residuals already have the intercept subtracted, so it must move with them; otherwise
    // the next intercept change would be measured from the wrong value.
    std::swap(chains.intercept[a], chains.intercept[b]);
    std::swap(chains.intercept_logprior[a], chains.intercept_logprior[b]);
}
