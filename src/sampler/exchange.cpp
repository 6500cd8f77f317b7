// Exchange sweep: tries the pairs (m, m + 1) of one parity in increasing m, one
// uniform each, and on acceptance swaps the two chains' whole cached states
// (residuals and their terms by pointer). The proposal scales and counters stay
// with the positions.
#include "sampler/exchange.h"

#include <algorithm>
#include <cmath>

namespace {

void swap_chain_states(ChainState& chains, int a, int b) {
    std::swap_ranges(chains.chain_beta(a), chains.chain_beta(a) + chains.p, chains.chain_beta(b));
    std::swap(chains.resid[a], chains.resid[b]);
    std::swap(chains.terms[a], chains.terms[b]);
    std::swap_ranges(chains.chain_coef_logprior(a), chains.chain_coef_logprior(a) + chains.p,
                     chains.chain_coef_logprior(b));
    std::swap(chains.loglik[a], chains.loglik[b]);
    std::swap(chains.logprior[a], chains.logprior[b]);
    std::swap(chains.logpost[a], chains.logpost[b]);
    std::swap(chains.log_sigma2[a], chains.log_sigma2[b]);
    std::swap(chains.sigma_logprior[a], chains.sigma_logprior[b]);
    std::swap(chains.t_log_const[a], chains.t_log_const[b]);
    std::swap(chains.t_inv_nu_sigma2[a], chains.t_inv_nu_sigma2[b]);
}

}  // namespace

void exchange_sweep(const SamplerConfig& cfg, ChainState& chains, RunState& run, int parity) {
    const bool counted = !run.in_burn_in();
    for (int m = parity; m < cfg.n_temps - 1; m += 2) {
        const double q = (cfg.inverse_temperatures[m] - cfg.inverse_temperatures[m + 1]) *
                         (chains.logpost[m + 1] - chains.logpost[m]);
        if (counted) ++run.swap_attempts[m];
        const double u = draw_uniform();
        if (q > std::log(u)) {
            swap_chain_states(chains, m, m + 1);
            if (counted) ++run.swap_accepts[m];
        }
    }
}
