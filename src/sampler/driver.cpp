// Drives the runs. The order of every random draw is fixed here: the chains'
// starting jitter, then per iteration and chain (its turn) the coordinate
// order, that chain's coordinate updates (each, with the adaptive scan after
// burn-in, behind its visit uniform) and its registered moves (moves.cpp: the
// coefficient moves, then the hyperparameter moves), then the exchange
// sweep's uniforms. Progress reports and the scan's learning draw nothing.
#include "sampler/driver.h"

#include <algorithm>
#include <vector>

#include "sampler/chain_state.h"
#include "sampler/coordinate.h"
#include "sampler/exchange.h"
#include "sampler/progress.h"
#include "sampler/record.h"
#include "sampler/row_workers.h"
#include "sampler/run_state.h"
#include "sampler/scan.h"

namespace {

// Without run starts, every chain starts at beta_init; all but chain 0 of the
// first run are then jittered, each coefficient drawn into the slab with a
// probability that grows along the ladder and across runs, so that runs start
// from different places. r is the run's place among all total_runs runs of
// the fit.
void jitter_into_slab(const SamplerConfig& cfg, Host& host, ChainState& chains,
                      std::vector<char>& included, int r) {
    const int total_runs = cfg.window.total_runs;
    for (int k = 0; k < cfg.n_temps; ++k)
        std::copy(cfg.beta_init, cfg.beta_init + cfg.p, chains.chain_beta(k));
    for (int k = (r == 0) ? 1 : 0; k < cfg.n_temps; ++k) {
        const double inclusion_level =
            std::max(static_cast<double>(k) / static_cast<double>(cfg.n_temps),
                     static_cast<double>(r) / static_cast<double>(total_runs));
        for (int j = 0; j < cfg.p; ++j) included[j] = inclusion_level > host.uniform();
        double* beta = chains.chain_beta(k);
        for (int j = 0; j < cfg.p; ++j)
            if (included[j]) beta[j] = host.normal(cfg.prior.tau) + beta[j];
        for (int j = 0; j < cfg.p; ++j)
            if (!included[j]) beta[j] = host.normal(cfg.prior.spike_sd) + beta[j];
    }
}

// With run starts, chain 0 starts at the run's own start and chains 1, ...,
// K - 1 in turn at that start plus one normal(0, spike_sd) per coefficient,
// in increasing j: every chain starts near the run's sparse state, none with
// coefficients drawn into the slab.
void start_at_run_start(const SamplerConfig& cfg, Host& host, ChainState& chains, int r) {
    const double* start = cfg.starts.run_start(r, cfg.p);
    std::copy(start, start + cfg.p, chains.chain_beta(0));
    for (int k = 1; k < cfg.n_temps; ++k) {
        double* beta = chains.chain_beta(k);
        for (int j = 0; j < cfg.p; ++j) beta[j] = host.normal(cfg.prior.spike_sd) + start[j];
    }
}

void initialise_chains(const SamplerConfig& cfg, Host& host, ChainState& chains,
                       std::vector<char>& included, int r) {
    if (cfg.starts.run_starts == nullptr)
        jitter_into_slab(cfg, host, chains, included, r);
    else
        start_at_run_start(cfg, host, chains, r);
}

void start_run(MoveSet& moves, RunState& run) {
    run.reset();
    for (const auto& move : moves.all()) {
        move->clear_counts();
        move->start_run();
    }
}

// Each chain's turn: its coordinate order and the updates of the coefficients
// it visits, then its moves.
void sweep_chains(MoveContext& ctx, MoveSet& moves, RunState& run) {
    for (int k = 0; k < ctx.cfg.n_temps; ++k) {
        const int* entries = ctx.host.coordinate_order();
        for (int pos = 0; pos < ctx.cfg.p; ++pos) {
            const int j = entries[pos] - 1;
            if (visits(ctx.cfg, ctx.host, run.scan, j)) update_coordinate(ctx, run, k, j);
        }
        for (Move* move : moves.turn()) move->update(ctx, k);
    }
}

// Every 50 iterations of burn-in, the coordinate updates' local scales and
// the moves' steps are adapted.
void adapt_steps(MoveSet& moves, RunState& run) {
    run.proposal_scale.adapt();
    for (const auto& move : moves.all()) move->adapt();
}

void run_iteration(MoveContext& ctx, MoveSet& moves, const ResultBuffers& buffers, int r,
                   RunState& run) {
    const SamplerConfig& cfg = ctx.cfg;
    const int t = run.t;
    ctx.burn_in = run.in_burn_in();
    sweep_chains(ctx, moves, run);
    if (t <= cfg.burn_in && t % 50 == 0) adapt_steps(moves, run);
    if (t % cfg.swap_every == 0) {
        run.swap_parity = 1 - run.swap_parity;
        if (cfg.n_temps - 1 > run.swap_parity)
            exchange_sweep(cfg, ctx.host, ctx.chains, run, run.swap_parity);
    }
    if (cfg.scan.on && t <= cfg.burn_in)
        learn_visit_probabilities(cfg, ctx.host, ctx.chains, t, run.scan);
    if (t > cfg.burn_in && (t - cfg.burn_in) % cfg.thin == 0)
        record_draw(cfg, ctx.host, ctx.chains, moves, buffers, r, run);
}

}  // namespace

void run_sampler(const SamplerConfig& cfg, Host& host, MoveSet& moves,
                 const ResultBuffers& buffers) {
    ChainState chains(cfg);
    // Declared after the chains whose buffers its workers fill, so that on any
    // exit, an R error or interrupt unwinding through here included, the
    // workers are stopped and joined before those buffers go.
    RowWorkers workers(cfg.threads, cfg.n);
    RunState run(cfg);
    MoveContext ctx{cfg, host, workers, chains, true};
    std::vector<char> included(cfg.p);
    ProgressReport progress(cfg, host);
    for (int r = 0; r < cfg.n_runs; ++r) {
        initialise_chains(cfg, host, chains, included, cfg.window.first_run + r);
        init_chain_caches(cfg, host, chains, workers);
        start_run(moves, run);
        // Stops at n_iter itself, so that n_iter = INT_MAX cannot overflow t.
        if (cfg.n_iter >= 1) {
            for (run.t = 1;; ++run.t) {
                run_iteration(ctx, moves, buffers, r, run);
                progress.iteration_done();
                if (run.t == cfg.n_iter) break;
            }
        }
        summarise_run(cfg, run, moves, buffers, r);
        progress.run_done();
    }
}
