// ChainState: each chain's coefficients, cached residuals, their terms and
// its log densities, and the evaluation and commit of a change (one
// coefficient, a pair, the intercept, the error scale, the inclusion
// probability, the degrees of freedom) that keep those caches exact.
#ifndef TEVKA_CHAIN_STATE_H
#define TEVKA_CHAIN_STATE_H

#include <cstddef>
#include <vector>

#include "sampler/config.h"
#include "sampler/host.h"
#include "sampler/prior.h"
#include "sampler/row_workers.h"

// State of the K chains of one run. Chain k's coefficients are beta[k*p + j].
// Its residuals and their terms are n-vectors reached through the pointers
// resid[k] and terms[k], its coefficients' log priors a p-vector reached
// through coef_logprior[k]: an exchange swaps the pointers, and an accepted
// change swaps in the buffers its evaluation filled.
struct ChainState {
    int K;
    int p;
    int n;
    std::vector<double> beta;            // K x p
    std::vector<double*> coef_logprior;  // K pointers to p coef_log_prior(beta)
    std::vector<double> loglik;          // K
    std::vector<double> logprior;        // K
    std::vector<double> logpost;         // K
    std::vector<double*> resid;          // K pointers to n residuals
    std::vector<double*> terms;          // K pointers to n obs_loglik(resid)
    // The chain's error scale and degrees of freedom and the term constants
    // that follow from them: the call's sigma2 and nu for every chain unless
    // they are learnt.
    std::vector<double> log_sigma2;       // K
    std::vector<double> sigma_logprior;   // K, log prior of log_sigma2 (0 when fixed)
    std::vector<TailConstants> tail;      // K, the constants of the chain's nu
    std::vector<double> log_nu_excess;    // K, log(nu - 1)
    std::vector<double> nu_logprior;      // K, log prior of log_nu_excess (0 when fixed)
    std::vector<double> t_log_const;      // K
    std::vector<double> t_inv_nu_sigma2;  // K
    // The chain's prior inclusion odds, which its coefficients' prior reads,
    // and the logit they follow from: the call's for every chain unless the
    // inclusion probability is learnt.
    std::vector<InclusionOdds> odds;         // K
    std::vector<double> logit_w;             // K
    std::vector<double> inclusion_logprior;  // K, log prior of logit_w (0 when fixed)
    // The chain's intercept, which its residuals include, and its log prior:
    // 0 and 0 unless it is learnt.
    std::vector<double> intercept;           // K
    std::vector<double> intercept_logprior;  // K
    double* proposed_resid;                  // n residuals of the last dense evaluation
    double* proposed_terms;                  // n terms of the last evaluation
    double* proposed_coef_logprior;          // p log priors of the last inclusion evaluation

    explicit ChainState(const SamplerConfig& cfg);

    double* chain_beta(int k) { return beta.data() + static_cast<std::size_t>(k) * p; }
    const double* chain_beta(int k) const { return beta.data() + static_cast<std::size_t>(k) * p; }
    double* chain_coef_logprior(int k) { return coef_logprior[k]; }
    const double* chain_coef_logprior(int k) const { return coef_logprior[k]; }

private:
    std::vector<double> resid_buffers_;          // (K + 1) x n
    std::vector<double> term_buffers_;           // (K + 1) x n
    std::vector<double> coef_logprior_buffers_;  // (K + 1) x p
};

struct CoordinateProposal {
    double new_value;
    double delta;
    double loglik;
    double coef_logprior;
    double logprior;
    double logpost;
};

// Two coefficients changed at once (a move between twins, twins.h).
struct PairProposal {
    double new_a;
    double new_b;
    double delta_a;
    double delta_b;
    double loglik;
    double coef_logprior_a;
    double coef_logprior_b;
    double logprior;
    double logpost;
    // Evaluated from the cached terms of the rows where either column is
    // nonzero (both columns mostly zeros); otherwise all rows afresh.
    bool sparse;
};

// Two pairs of coefficients changed at once (a pair swap, pair_swap.h): the
// pair that leaves, whose new residuals `base` the move computed, then the pair
// that comes in.
struct PairSwapProposal {
    int columns[4];  // the pair that leaves, then the pair that comes in
    double new_values[4];
    double delta_in[2];  // the changes of the pair that comes in
    double loglik;
    double coef_logprior[4];
    double logprior;
    double logpost;
};

// Several coefficients changed at once (a model move, model_move.h): the
// log-likelihood, log prior and log posterior of the proposed state.
struct BlockProposal {
    double loglik;
    double logprior;
    double logpost;
};

// A chain's log-likelihood under a proposed error model (error scale or
// tails), with the constants it was computed with; its per-observation terms
// are in proposed_terms.
struct ErrorModelLoglik {
    double log_const;
    double inv_nu_sigma2;
    double loglik;
};

// A proposed error scale for one chain, and what its caches would become.
struct ScaleProposal {
    double log_sigma2;
    ErrorModelLoglik error;
    double sigma_logprior;
    double logpost;
};

// Proposed degrees of freedom for one chain, by log(nu - 1), and what its
// caches would become.
struct DegreesOfFreedomProposal {
    double log_nu_excess;
    TailConstants tail;
    ErrorModelLoglik error;
    double nu_logprior;
    double logpost;
};

// A proposed inclusion probability for one chain, by its logit, and what its
// caches would become (its coefficients' log priors in proposed_coef_logprior).
struct InclusionProposal {
    double logit_w;
    InclusionOdds odds;
    double logprior;
    double inclusion_logprior;
    double logpost;
};

// Every chain at the call's error scale, degrees of freedom and inclusion
// odds, its caches computed from its coefficients; the terms by `workers` and
// the calling thread.
void init_chain_caches(const SamplerConfig& cfg, const Host& host, ChainState& chains,
                       RowWorkers& workers);

// Leaves the chain unchanged; only the scratch buffers proposed_resid and
// proposed_terms are written. The terms are computed by `workers` and the
// calling thread, except for a sparse column with few nonzero rows (see
// shares_sparse_rows in rows.cpp).
CoordinateProposal evaluate_coordinate_change(const SamplerConfig& cfg, const Host& host,
                                              const ChainState& chains, RowWorkers& workers, int k,
                                              int j, double new_value);

void commit_coordinate_change(const SamplerConfig& cfg, ChainState& chains, int k, int j,
                              const CoordinateProposal& proposal);

// Coefficients a and b of chain k at new_a and new_b: the proposed residuals
// (resid - x_a delta_a) - x_b delta_b and their terms, in one pass over the
// rows (over the nonzero rows when both columns are mostly zeros) into the
// scratch buffers; changes nothing else.
PairProposal evaluate_pair_change(const SamplerConfig& cfg, const Host& host,
                                  const ChainState& chains, RowWorkers& workers, int k, int a,
                                  int b, double new_a, double new_b);

void commit_pair_change(const SamplerConfig& cfg, ChainState& chains, int k, int a, int b,
                        const PairProposal& proposal);

// Chain k with coefficients columns[q] at new_values[q]: the proposed
// residuals (base - x_c delta_c) - x_d delta_d, c and d the pair that comes in
// and base the residuals with only the leaving pair changed (which the caller
// computed), and their terms, on every row, into the scratch buffers; the log
// prior changed column by column in the order given. Changes nothing else.
PairSwapProposal evaluate_pair_swap(const SamplerConfig& cfg, const Host& host,
                                    const ChainState& chains, RowWorkers& workers, int k,
                                    const int* columns, const double* new_values,
                                    const double* base);

void commit_pair_swap(ChainState& chains, int k, const PairSwapProposal& proposal);

// Chain k with coefficients columns[q] at new_values[q], q < count: the
// proposed residuals resid - x_c delta_c subtracted column by column in the
// order given, and their terms, on every row, into the scratch buffers (with
// `x` and `delta` the caller's room for count column pointers and changes);
// each coefficient's log prior into coef_logprior[q], and the log prior
// changed column by column in the same order. Changes nothing else.
BlockProposal evaluate_block_change(const SamplerConfig& cfg, const Host& host,
                                    const ChainState& chains, RowWorkers& workers, int k,
                                    const int* columns, const double* new_values, int count,
                                    const double** x, double* delta, double* coef_logprior);

void commit_block_change(ChainState& chains, int k, const int* columns, const double* new_values,
                         const double* coef_logprior, int count, const BlockProposal& proposal);

// Chain k with its error scale at log_sigma2 (its prior term given): all n
// terms afresh, into the scratch buffer proposed_terms. Changes nothing else.
ScaleProposal evaluate_scale_change(const SamplerConfig& cfg, const ChainState& chains,
                                    RowWorkers& workers, int k, double log_sigma2,
                                    double sigma_logprior);

void commit_scale_change(ChainState& chains, int k, const ScaleProposal& proposal);

// Chain k with its degrees of freedom at nu = 1 + exp(log_nu_excess) (its
// prior term given), at its current error scale: all n terms afresh, into
// the scratch buffer proposed_terms. Changes nothing else.
DegreesOfFreedomProposal evaluate_nu_change(const SamplerConfig& cfg, const ChainState& chains,
                                            RowWorkers& workers, int k, double log_nu_excess,
                                            double nu_logprior);

void commit_nu_change(ChainState& chains, int k, const DegreesOfFreedomProposal& proposal);

// Chain k with its inclusion probability at logit_w: the p coefficients' log
// priors afresh, into the scratch buffer proposed_coef_logprior, summed in
// increasing j. Changes nothing else; reads no row of the data.
InclusionProposal evaluate_inclusion_change(const SamplerConfig& cfg, const Host& host,
                                            const ChainState& chains, int k, double logit_w);

void commit_inclusion_change(ChainState& chains, int k, const InclusionProposal& proposal);

// A proposed intercept for one chain: every residual shifted by the change,
// into the scratch buffers proposed_resid and proposed_terms.
struct InterceptProposal {
    double intercept;
    double loglik;
    double intercept_logprior;
    double logpost;
};

// Chain k with its intercept at `intercept`: all n residuals and terms afresh.
// Changes nothing else.
InterceptProposal evaluate_intercept_change(const SamplerConfig& cfg, const ChainState& chains,
                                            RowWorkers& workers, int k, double intercept);

void commit_intercept_change(ChainState& chains, int k, const InterceptProposal& proposal);

// Exchanges the whole states of chains a and b, learnt hyperparameters
// included (residuals, terms and coefficient log priors by pointer).
void exchange_chain_states(ChainState& chains, int a, int b);

#endif
