// Exchange sweep: tries the pairs (m, m + 1) of one parity in increasing m, one
// uniform each, and on acceptance swaps the two chains' whole states. The
// proposal scales and counters stay with the positions. With the likelihood
// tempered alone the untempered priors cancel from the ratio, which then
// compares the log-likelihoods.
#include "sampler/exchange.h"

#include <cmath>

void exchange_sweep(const SamplerConfig& cfg, Host& host, ChainState& chains, RunState& run,
                    int parity) {
    const bool counted = !run.in_burn_in();
    for (int m = parity; m < cfg.n_temps - 1; m += 2) {
        const double gain = cfg.temper_likelihood ? chains.loglik[m + 1] - chains.loglik[m]
                                                  : chains.logpost[m + 1] - chains.logpost[m];
        const double q = (cfg.inverse_temperatures[m] - cfg.inverse_temperatures[m + 1]) * gain;
        if (counted) ++run.swap_attempts[m];
        const double u = host.uniform();
        if (q > std::log(u)) {
            exchange_chain_states(chains, m, m + 1);
            if (counted) ++run.swap_accepts[m];
        }
    }
}
