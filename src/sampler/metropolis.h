// What every Metropolis update shares: the tempered acceptance test (of the
// whole posterior, or of the likelihood alone), and the per-chain random-walk
// steps adapted during burn-in towards an acceptance rate of 0.44.
#ifndef TEVKA_METROPOLIS_H
#define TEVKA_METROPOLIS_H

#include <cmath>
#include <cstdint>
#include <vector>

#include "sampler/config.h"
#include "sampler/host.h"

// A chain's log posterior and the log-likelihood within it, current or
// proposed.
struct TargetValue {
    double logpost;
    double loglik;
};

// Chain k's tempering: its inverse temperature, and whether it tempers the
// likelihood alone.
struct Tempering {
    double inverse_temperature;
    bool likelihood_only;
};

inline Tempering chain_tempering(const SamplerConfig& cfg, int k) {
    return Tempering{cfg.inverse_temperatures[k], cfg.temper_likelihood};
}

// The tempered log ratio of a change: (proposed - current) * inverse_temperature
// of the log posteriors; with the likelihood tempered alone, the
// log-likelihoods' change times the inverse temperature plus the priors'
// change (each log posterior less its log-likelihood). At inverse temperature
// 1 the two are one target, and the first form is used.
inline double tempered_log_ratio(const Tempering& t, const TargetValue& proposed,
                                 const TargetValue& current) {
    if (!t.likelihood_only || t.inverse_temperature == 1.0)
        return (proposed.logpost - current.logpost) * t.inverse_temperature;
    return t.inverse_temperature * (proposed.loglik - current.loglik) +
           ((proposed.logpost - proposed.loglik) - (current.logpost - current.loglik));
}

// The tempered Metropolis test: false, drawing nothing, when the proposed log
// posterior is not finite; otherwise one uniform u and
// tempered_log_ratio > log(u).
inline bool tempered_accept(Host& host, const Tempering& t, const TargetValue& proposed,
                            const TargetValue& current) {
    if (!std::isfinite(proposed.logpost)) return false;
    const double u = host.uniform();
    return tempered_log_ratio(t, proposed, current) > std::log(u);
}

// The tempered Metropolis-Hastings test of a proposal that is not symmetric,
// with the log densities of the reverse and the forward proposal: false,
// drawing nothing, when the proposed log posterior or either density is not
// finite; otherwise one uniform u and
// (tempered_log_ratio + log_q_reverse) - log_q_forward > log(u).
inline bool tempered_hastings_accept(Host& host, const Tempering& t, const TargetValue& proposed,
                                     const TargetValue& current, double log_q_reverse,
                                     double log_q_forward) {
    if (!(std::isfinite(proposed.logpost) && std::isfinite(log_q_reverse) &&
          std::isfinite(log_q_forward)))
        return false;
    const double u = host.uniform();
    const double log_ratio =
        (tempered_log_ratio(t, proposed, current) + log_q_reverse) - log_q_forward;
    return log_ratio > std::log(u);
}

// One random-walk step per chain position and the batch of its moves since
// the last adaptation.
class AdaptedSteps {
public:
    // `chains` steps at `initial`, with empty batches (allocating only when
    // the count grows).
    void reset(int chains, double initial);

    double step(int k) const { return step_[k]; }

    // A move of chain k during burn-in, counted into the batch.
    void count(int k, bool accepted) {
        ++batch_attempts_[k];
        if (accepted) ++batch_accepts_[k];
    }

    // Moves each step towards an acceptance rate of 0.44, by a factor between
    // exp(-0.5) and exp(0.5), from its batch (factor exp(-0.44) for an empty
    // batch), and empties the batches.
    void adapt();

private:
    std::vector<double> step_;
    // Counters are 64-bit: p times the iterations of a run can pass 2^31.
    std::vector<std::int64_t> batch_accepts_;
    std::vector<std::int64_t> batch_attempts_;
};

#endif
