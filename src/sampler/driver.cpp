// Drives the runs. The order of every random draw is fixed here: the chains'
// starting jitter, then per iteration and chain the coordinate order followed
// by that chain's updates (then its moves between twins, when there are any,
// and, when the error scale is learnt, its scale update), then the exchange sweep's uniforms. Progress reports draw nothing.
#include "sampler/driver.h"

#include <algorithm>
#include <cmath>

#include "binding/progress.h"
#include "sampler/exchange.h"
#include "sampler/record.h"
#include "sampler/run_state.h"
#include "sampler/scale.h"
#include "sampler/target.h"
#include "sampler/twins.h"
#include "sampler/update.h"

namespace {

// Every chain starts at beta_init; all but chain 0 of the first run are then
// jittered, each coefficient drawn into the slab with a probability that grows
// along the ladder and across runs, so that runs start from different places.
// r is the run's place among all total_runs runs of the fit.
void initialise_chains(const SamplerConfig& cfg, ChainState& chains, std::vector<char>& included,
                       int r, int total_runs) {
    for (int k = 0; k < cfg.n_temps; ++k)
        std::copy(cfg.beta_init, cfg.beta_init + cfg.p, chains.chain_beta(k));
    for (int k = (r == 0) ? 1 : 0; k < cfg.n_temps; ++k) {
        const double inclusion_level =
            std::max(static_cast<double>(k) / static_cast<double>(cfg.n_temps),
                     static_cast<double>(r) / static_cast<double>(total_runs));
        for (int j = 0; j < cfg.p; ++j) included[j] = inclusion_level > draw_uniform();
        double* beta = chains.chain_beta(k);
        for (int j = 0; j < cfg.p; ++j)
            if (included[j]) beta[j] = draw_normal(cfg.tau) + beta[j];
        for (int j = 0; j < cfg.p; ++j)
            if (!included[j]) beta[j] = draw_normal(cfg.spike_sd) + beta[j];
    }
}

// Moves each chain's local scale towards an acceptance rate of 0.44, by a
// factor between exp(-0.5) and exp(0.5), from the local moves since the last
// adaptation.
void adapt_proposal_scales(const SamplerConfig& cfg, RunState& run) {
    for (int k = 0; k < cfg.n_temps; ++k)
        adapt_step(run.proposal_scale[k], run.batch_accepts[k], run.batch_attempts[k]);
}

void sweep_chains(const SamplerConfig& cfg, CoordinateOrder& order, ChainState& chains,
                  RowWorkers& workers, RunState& run) {
    for (int k = 0; k < cfg.n_temps; ++k) {
        const int* entries = order.draw();
        for (int pos = 0; pos < cfg.p; ++pos)
            update_coordinate(cfg, chains, workers, run, k, entries[pos] - 1);
        if (!cfg.twin_pairs.empty()) update_twins(cfg, chains, workers, run, k);
        if (cfg.learn_sigma2) update_scale(cfg, chains, workers, run, k);
    }
}

void run_iteration(const SamplerConfig& cfg, CoordinateOrder& order, ChainState& chains,
                   RowWorkers& workers, RunState& run) {
    const int t = run.t;
    sweep_chains(cfg, order, chains, workers, run);
    if (t <= cfg.burn_in && t % 50 == 0) {
        adapt_proposal_scales(cfg, run);
        if (cfg.learn_sigma2) adapt_scale_steps(cfg, run);
    }
    if (t % cfg.swap_every == 0) {
        run.swap_parity = 1 - run.swap_parity;
        if (cfg.n_temps - 1 > run.swap_parity) exchange_sweep(cfg, chains, run, run.swap_parity);
    }
    if (t > cfg.burn_in && (t - cfg.burn_in) % cfg.thin == 0) record_draw(cfg, chains, run);
}

}  // namespace

void run_sampler(const SamplerConfig& cfg, const SamplerOptions& options, CoordinateOrder& order,
                 SamplerResult& result) {
    ChainState chains(cfg);
    // Declared after the chains whose buffers its workers fill, so that on any
    // exit, an R error or interrupt unwinding through here included, the
    // workers are stopped and joined before those buffers go.
    RowWorkers workers(options.threads, cfg.n);
    RunState run(cfg, options);
    std::vector<char> included(cfg.p);
    const int total_runs = options.total_runs < 0 ? cfg.n_runs : options.total_runs;
    ProgressReport progress(options.progress, cfg);
    for (int r = 0; r < cfg.n_runs; ++r) {
        initialise_chains(cfg, chains, included, options.first_run + r, total_runs);
        init_chain_caches(cfg, chains, workers);
        run.reset(cfg);
        // Stops at n_iter itself, so that n_iter = INT_MAX cannot overflow t.
        if (cfg.n_iter >= 1) {
            for (run.t = 1;; ++run.t) {
                run_iteration(cfg, order, chains, workers, run);
                progress.iteration_done();
                if (run.t == cfg.n_iter) break;
            }
        }
        result.pip_draws[r] = run.run_draws;
        if (run.records_coefficients()) result.coefficient_draws[r] = run.coefficient_draws;
        if (run.learns_sigma2()) result.sigma2_draws[r] = run.sigma2_draws;
        summarise_run(cfg, run, result, r);
        progress.run_done();
    }
}
