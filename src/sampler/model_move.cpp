// The model move's attempts: the scores of the sets it can propose (a
// Cholesky factor of the set that stays, bordered by each candidate), the
// picks, the joint draw of the new set's coefficients, and the
// Metropolis-Hastings test with the reverse move's terms scored at the
// proposed state.
#include "sampler/model_move.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "sampler/chain_approximation.h"
#include "sampler/chain_state.h"
#include "sampler/informed.h"
#include "sampler/metropolis.h"

namespace {

constexpr double kMinusInfinity = -std::numeric_limits<double>::infinity();
// The largest set a move makes: one more than the largest it starts from.
constexpr int kRoom = kLargestModelMoveSet + 1;

enum Kind { kAdd = 0, kDelete = 1, kSwap = 2 };

MoveResults model_move_results() {
    MoveResults results;
    results.rates = {"model_add_acceptance", "model_delete_acceptance", "model_swap_acceptance"};
    return results;
}

// sum_i a_i b_i, added in row order in double precision.
double row_sum(const double* a, const double* b, int n) {
    double sum = 0.0;
    for (int i = 0; i < n; ++i) sum += a[i] * b[i];
    return sum;
}

// The kinds a state of s coefficients in (of p) can make, in the order add,
// delete, swap.
struct Kinds {
    int count = 0;
    int kind[3];
};

Kinds kinds_at(int s, int p) {
    Kinds kinds;
    if (s < p && s < kLargestModelMoveSet) kinds.kind[kinds.count++] = kAdd;
    if (s >= 1) kinds.kind[kinds.count++] = kDelete;
    if (s >= 1 && s < p) kinds.kind[kinds.count++] = kSwap;
    return kinds;
}

// The Cholesky factor of P_B and what follows from it (model_move.h).
struct Factor {
    int size = 0;
    std::vector<double> L;        // kRoom x kRoom, row-major, lower triangle
    std::vector<double> inverse;  // L^-1, the same layout
    std::vector<double> z;
    std::vector<double> mu;
    std::vector<double> vdiag;
    double log_det = 0.0;
    double zz = 0.0;
    bool ok = false;

    Factor() : L(kRoom * kRoom), inverse(kRoom * kRoom), z(kRoom), mu(kRoom), vdiag(kRoom) {}

    double l(int a, int b) const { return L[a * kRoom + b]; }
};

// Factors P (size x size within a kRoom-wide row-major matrix) with the
// shift h; ok is false unless P is positive definite to working precision.
void factorise(const double* P, const double* h, int size, Factor& f) {
    f.size = size;
    f.ok = false;
    double* L = f.L.data();
    for (int a = 0; a < size; ++a) {
        for (int b = 0; b <= a; ++b) {
            double sum = P[a * kRoom + b];
            for (int q = 0; q < b; ++q) sum -= L[a * kRoom + q] * L[b * kRoom + q];
            if (a == b) {
                if (!(sum > 0.0) || !std::isfinite(sum)) return;
                L[a * kRoom + a] = std::sqrt(sum);
            } else {
                L[a * kRoom + b] = sum / L[b * kRoom + b];
            }
        }
    }
    for (int a = 0; a < size; ++a) {
        double t = h[a];
        for (int q = 0; q < a; ++q) t -= L[a * kRoom + q] * f.z[q];
        f.z[a] = t / L[a * kRoom + a];
    }
    for (int a = size - 1; a >= 0; --a) {
        double t = f.z[a];
        for (int q = a + 1; q < size; ++q) t -= L[q * kRoom + a] * f.mu[q];
        f.mu[a] = t / L[a * kRoom + a];
    }
    double* inv = f.inverse.data();
    for (int c = 0; c < size; ++c) {
        for (int a = c; a < size; ++a) {
            double t = a == c ? 1.0 : 0.0;
            for (int q = c; q < a; ++q) t -= L[a * kRoom + q] * inv[q * kRoom + c];
            inv[a * kRoom + c] = t / L[a * kRoom + a];
        }
        double v = 0.0;
        for (int a = c; a < size; ++a) v += inv[a * kRoom + c] * inv[a * kRoom + c];
        f.vdiag[c] = v;
    }
    double log_diag = 0.0;
    double zz = 0.0;
    for (int a = 0; a < size; ++a) {
        log_diag += std::log(L[a * kRoom + a]);
        zz += f.z[a] * f.z[a];
    }
    f.log_det = 2.0 * log_diag;
    f.zz = zz;
    f.ok = true;
}

// ev of the factored set (model_move.h).
double set_evidence(const Factor& f) {
    if (!f.ok) return kMinusInfinity;
    double mom = 0.0;
    for (int a = 0; a < f.size; ++a) mom += std::log(f.mu[a] * f.mu[a] + f.vdiag[a]);
    const double ev = 0.5 * (f.zz - f.log_det) + mom;
    return std::isfinite(ev) ? ev : kMinusInfinity;
}

// log N(b; mu, P^-1) of the factored set at values b.
double set_log_density(const Factor& f, const double* b) {
    double log_diag = 0.0;
    double quad = 0.0;
    for (int a = 0; a < f.size; ++a) {
        double t = 0.0;
        for (int q = a; q < f.size; ++q) t += f.l(q, a) * (b[q] - f.mu[q]);
        quad += t * t;
        log_diag += std::log(f.l(a, a));
    }
    return (f.size * kLogInvSqrtTwoPi + log_diag) - 0.5 * quad;
}

}  // namespace

// The work space of one attempt, allocated once.
struct ModelMoveSpace {
    std::vector<unsigned char> in;       // p: in at the state being scored
    std::vector<double> after;           // p: the coefficients at the proposed state
    std::vector<double> ev;              // p: the candidates' scores
    std::vector<int> set_in;             // I, increasing
    std::vector<int> set_new;            // T, increasing
    std::vector<int> base;               // B, the set a candidate borders
    std::vector<double> weight;          // n
    std::vector<double> scored;          // n: the residuals the sets are scored against
    std::vector<double> partial;         // n: the residuals of a set's draw or density
    std::vector<double> wx;              // kRoom x n: w x_a of the set in the Gram
    std::vector<const double*> base_wx;  // kRoom pointers into wx
    std::vector<double> P;               // kRoom x kRoom
    std::vector<double> h;               // kRoom
    std::vector<double> sub_P;
    std::vector<double> sub_h;
    std::vector<double> g, y, u;  // kRoom each: a candidate's border
    std::vector<double> values;   // kRoom
    std::vector<int> changed;     // 2 kRoom
    std::vector<double> changed_values;
    std::vector<const double*> block_x;
    std::vector<double> block_delta;
    std::vector<double> block_logprior;
    Factor stays;  // the factor a candidate borders
    Factor drawn;  // the factor of a draw or a density
    Factor sub;    // the factor of a set less one

    ModelMoveSpace(int n, int p)
        : in(p),
          after(p),
          ev(p),
          set_in(kRoom),
          set_new(kRoom),
          base(kRoom),
          weight(n),
          scored(n),
          partial(n),
          wx(static_cast<std::size_t>(kRoom) * n),
          base_wx(kRoom),
          P(kRoom * kRoom),
          h(kRoom),
          sub_P(kRoom * kRoom),
          sub_h(kRoom),
          g(kRoom),
          y(kRoom),
          u(kRoom),
          values(kRoom),
          changed(2 * kRoom),
          changed_values(2 * kRoom),
          block_x(2 * kRoom),
          block_delta(2 * kRoom),
          block_logprior(2 * kRoom) {}
};

namespace {

// What the scores of one state are computed with: its weights, the residuals
// with its set removed, kappa and 1 / tau^2.
struct Scoring {
    const SamplerConfig& cfg;
    ModelMoveSpace& sp;
    double kappa;
    double inv_tau_sq;

    // P and h of `set` (count columns) from residuals e, the weighted columns
    // kept in sp.wx.
    void fill_gram(const int* set, int count, const double* e) const {
        const int n = cfg.n;
        for (int a = 0; a < count; ++a) {
            const double* x = cfg.column(set[a]);
            double* wx = sp.wx.data() + static_cast<std::size_t>(a) * n;
            for (int i = 0; i < n; ++i) wx[i] = sp.weight[i] * x[i];
        }
        for (int a = 0; a < count; ++a) {
            const double* wx = sp.wx.data() + static_cast<std::size_t>(a) * n;
            for (int b = a; b < count; ++b) {
                double entry = kappa * row_sum(wx, cfg.column(set[b]), n);
                if (a == b) entry += inv_tau_sq;
                sp.P[a * kRoom + b] = entry;
                sp.P[b * kRoom + a] = entry;
            }
            sp.h[a] = kappa * row_sum(wx, e, n);
        }
    }

    // The factor of the set in sp.P less its entry `left` (-1: none), into f,
    // and the weighted columns of what stays in sp.base_wx.
    void factor_less(int count, int left, Factor& f) const {
        int r = 0;
        for (int a = 0; a < count; ++a) {
            if (a == left) continue;
            int c = 0;
            for (int b = 0; b < count; ++b) {
                if (b == left) continue;
                sp.sub_P[r * kRoom + c++] = sp.P[a * kRoom + b];
            }
            sp.sub_h[r] = sp.h[a];
            sp.base_wx[r] = sp.wx.data() + static_cast<std::size_t>(a) * cfg.n;
            ++r;
        }
        factorise(sp.sub_P.data(), sp.sub_h.data(), r, f);
    }

    // ev of the factored set `f` bordered by candidate m at value b_m, from
    // the weighted columns in sp.base_wx and the scored residuals.
    double bordered_evidence(const Factor& f, int m, double b_m) const {
        if (!f.ok) return kMinusInfinity;
        const int n = cfg.n;
        const int s = f.size;
        const double* x = cfg.column(m);
        const double* w = sp.weight.data();
        const double* scored = sp.scored.data();
        double dd = 0.0;
        double ee = 0.0;
        for (int i = 0; i < n; ++i) {
            const double wx = w[i] * x[i];
            dd += wx * x[i];
            ee += wx * scored[i];
        }
        for (int a = 0; a < s; ++a) sp.g[a] = kappa * row_sum(sp.base_wx[a], x, n);
        double yy = 0.0;
        double yz = 0.0;
        for (int a = 0; a < s; ++a) {
            double t = sp.g[a];
            for (int q = 0; q < a; ++q) t -= f.l(a, q) * sp.y[q];
            sp.y[a] = t / f.l(a, a);
            yy += sp.y[a] * sp.y[a];
            yz += sp.y[a] * f.z[a];
        }
        const double d = (kappa * dd + inv_tau_sq) - yy;
        if (!(d > 0.0)) return kMinusInfinity;
        const double h_m = kappa * (ee + b_m * dd);
        const double t = h_m - yz;
        const double mu_m = t / d;
        double mom = 0.0;
        for (int a = s - 1; a >= 0; --a) {
            double v = sp.y[a];
            for (int q = a + 1; q < s; ++q) v -= f.l(q, a) * sp.u[q];
            sp.u[a] = v / f.l(a, a);
        }
        for (int a = 0; a < s; ++a) {
            const double mean = f.mu[a] - sp.u[a] * mu_m;
            mom += std::log(mean * mean + (f.vdiag[a] + (sp.u[a] * sp.u[a]) / d));
        }
        mom += std::log(mu_m * mu_m + 1.0 / d);
        const double ev = 0.5 * ((f.zz + (t * t) / d) - (f.log_det + std::log(d))) + mom;
        return std::isfinite(ev) ? ev : kMinusInfinity;
    }

    // ev of every coefficient out (sp.in) bordering f, into sp.ev (minus
    // infinity for those in), at the values `beta`.
    void score_out(const Factor& f, const double* beta) const {
        for (int m = 0; m < cfg.p; ++m)
            sp.ev[m] = sp.in[m] ? kMinusInfinity : bordered_evidence(f, m, beta[m]);
    }
};

// The weights exp(ev - M) of candidates ev[0 .. count): their largest and
// their sum in double precision, increasing order.
struct Weights {
    double largest;
    double sum;
};

Weights weights_of(const double* ev, int count) {
    double largest = kMinusInfinity;
    for (int q = 0; q < count; ++q) largest = std::max(largest, ev[q]);
    double sum = 0.0;
    if (std::isfinite(largest))
        for (int q = 0; q < count; ++q) sum += std::exp(ev[q] - largest);
    return Weights{largest, sum};
}

// The candidate that one uniform picks by the weights (model_move.h), -1 for
// none.
int pick(Host& host, const double* ev, int count, const Weights& w) {
    if (!(w.sum > 0.0) || !std::isfinite(w.sum)) return -1;
    const double target = host.uniform() * w.sum;
    double running = 0.0;
    for (int q = 0; q < count; ++q) {
        running += std::exp(ev[q] - w.largest);
        if (running > target) return q;
    }
    return -1;
}

// log of a candidate's chance by the weights.
double log_chance(const double* ev, int q, const Weights& w) {
    return (ev[q] - w.largest) - std::log(w.sum);
}

// Marks sp.in from the values beta and lists the set; returns its size.
int mark_set(const SamplerConfig& cfg, const Host& host, const InclusionOdds& odds,
             const double* beta, ModelMoveSpace& sp) {
    int s = 0;
    for (int m = 0; m < cfg.p; ++m) {
        sp.in[m] = in_slab(cfg.prior, odds, host, beta[m]);
        if (sp.in[m] && s < kRoom) sp.set_in[s] = m;
        s += sp.in[m];
    }
    return s;
}

// The residuals with the set's coefficients removed, (r + x_a1 b_a1) + ...,
// into `out`.
void remove_set(const SamplerConfig& cfg, const double* r, const int* set, int count,
                const double* beta, double* out) {
    for (int i = 0; i < cfg.n; ++i) out[i] = r[i];
    for (int a = 0; a < count; ++a) {
        const double* x = cfg.column(set[a]);
        const double b = beta[set[a]];
        for (int i = 0; i < cfg.n; ++i) out[i] = out[i] + x[i] * b;
    }
}

}  // namespace

ModelMove::ModelMove(const SamplerConfig& cfg)
    : Move(cfg, MoveStage::coefficients, model_move_results()),
      space_(new ModelMoveSpace(cfg.n, cfg.p)) {}

ModelMove::~ModelMove() = default;

void ModelMove::update(MoveContext& ctx, int k) {
    for (int attempt = 0; attempt < ctx.cfg.model_moves.attempts; ++attempt) {
        bool accepted = false;
        const int kind = try_model_move(ctx, k, accepted);
        if (kind >= 0) count(ctx, kind, k, accepted);
    }
}

int ModelMove::try_model_move(MoveContext& ctx, int k, bool& accepted) {
    const SamplerConfig& cfg = ctx.cfg;
    Host& host = ctx.host;
    ChainState& chains = ctx.chains;
    ModelMoveSpace& sp = *space_;
    const ChainApproximation chain(cfg, chains, k);
    const double* beta = chains.chain_beta(k);
    const double* resid = chains.resid[k];
    const int n = cfg.n;
    const Scoring scoring{cfg, sp, cfg.inverse_temperatures[k] / chain.sigma2,
                          1.0 / cfg.prior.tau_sq};
    accepted = false;

    // Step 1.
    const int s = mark_set(cfg, host, chain.odds, beta, sp);
    if (s > kLargestModelMoveSet) return -1;
    const Kinds kinds = kinds_at(s, cfg.p);
    if (kinds.count == 0) return -1;
    const int kind =
        kinds.kind[std::min(kinds.count - 1, static_cast<int>(host.uniform() * kinds.count))];
    double log_q_forward = -std::log(static_cast<double>(kinds.count));

    // Step 2, scored at the current state.
    for (int i = 0; i < n; ++i) sp.weight[i] = chain.omega(resid[i]);
    remove_set(cfg, resid, sp.set_in.data(), s, beta, sp.scored.data());
    scoring.fill_gram(sp.set_in.data(), s, sp.scored.data());
    int j = -1;     // the coefficient that goes out
    int m = -1;     // the one that comes in
    int j_at = -1;  // j's place in I
    if (kind == kDelete) {
        for (int q = 0; q < s; ++q) {
            scoring.factor_less(s, q, sp.sub);
            sp.ev[q] = set_evidence(sp.sub);
        }
        const Weights w = weights_of(sp.ev.data(), s);
        j_at = pick(host, sp.ev.data(), s, w);
        if (j_at < 0) return kind;
        log_q_forward += log_chance(sp.ev.data(), j_at, w);
        j = sp.set_in[j_at];
    } else {
        if (kind == kSwap) {
            j_at = std::min(s - 1, static_cast<int>(host.uniform() * s));
            j = sp.set_in[j_at];
            log_q_forward -= std::log(static_cast<double>(s));
        }
        scoring.factor_less(s, j_at, sp.stays);
        scoring.score_out(sp.stays, beta);
        const Weights w = weights_of(sp.ev.data(), cfg.p);
        m = pick(host, sp.ev.data(), cfg.p, w);
        if (m < 0) return kind;
        log_q_forward += log_chance(sp.ev.data(), m, w);
    }

    // Step 3.
    double new_j = 0.0;
    InformedProposal start_j{};
    if (j >= 0) {
        start_j = chain.proposal(j, beta[j], [resid](int i) { return resid[i]; });
        new_j = draw_informed_spike(host, start_j);
        if (!std::isfinite(new_j) || in_slab(cfg.prior, chain.odds, host, new_j)) return kind;
        log_q_forward += informed_spike_log_density(start_j, new_j);
    }

    // Step 4.
    int t = 0;
    for (int q = 0; q < s; ++q)
        if (sp.set_in[q] != j) sp.set_new[t++] = sp.set_in[q];
    if (m >= 0) {
        int at = t++;
        for (; at > 0 && sp.set_new[at - 1] > m; --at) sp.set_new[at] = sp.set_new[at - 1];
        sp.set_new[at] = m;
    }
    remove_set(cfg, resid, sp.set_new.data(), t, beta, sp.partial.data());
    if (j >= 0) {
        const double* x = cfg.column(j);
        const double delta = new_j - beta[j];
        for (int i = 0; i < n; ++i) sp.partial[i] = sp.partial[i] - x[i] * delta;
    }
    scoring.fill_gram(sp.set_new.data(), t, sp.partial.data());
    factorise(sp.P.data(), sp.h.data(), t, sp.drawn);
    if (!sp.drawn.ok) return kind;
    for (int q = 0; q < t; ++q) sp.u[q] = host.normal(1.0);
    for (int a = t - 1; a >= 0; --a) {
        double v = sp.u[a];
        for (int q = a + 1; q < t; ++q) v -= sp.drawn.l(q, a) * sp.y[q];
        sp.y[a] = v / sp.drawn.l(a, a);
    }
    for (int a = 0; a < t; ++a) {
        sp.values[a] = sp.drawn.mu[a] + sp.y[a];
        if (!std::isfinite(sp.values[a]) || !in_slab(cfg.prior, chain.odds, host, sp.values[a]))
            return kind;
    }
    log_q_forward += set_log_density(sp.drawn, sp.values.data());

    // Step 5: I and T together, increasing.
    int changed = 0;
    {
        int qi = 0;
        int qt = 0;
        while (qi < s || qt < t) {
            const int a = qi < s ? sp.set_in[qi] : cfg.p;
            const int b = qt < t ? sp.set_new[qt] : cfg.p;
            if (b <= a) {
                sp.changed[changed] = b;
                sp.changed_values[changed++] = sp.values[qt++];
                if (a == b) ++qi;
            } else {
                sp.changed[changed] = a;
                sp.changed_values[changed++] = new_j;
                ++qi;
            }
        }
    }
    const BlockProposal proposal = evaluate_block_change(
        cfg, host, chains, ctx.workers, k, sp.changed.data(), sp.changed_values.data(), changed,
        sp.block_x.data(), sp.block_delta.data(), sp.block_logprior.data());

    // Step 6: the reverse move at the proposed state.
    for (int a = 0; a < cfg.p; ++a) sp.after[a] = beta[a];
    for (int q = 0; q < changed; ++q) sp.after[sp.changed[q]] = sp.changed_values[q];
    const double* proposed = chains.proposed_resid;
    if (j >= 0) sp.in[j] = 0;
    if (m >= 0) sp.in[m] = 1;
    const auto restore_marks = [&]() {
        if (j >= 0) sp.in[j] = 1;
        if (m >= 0) sp.in[m] = 0;
    };
    double log_q_reverse = -std::log(static_cast<double>(kinds_at(t, cfg.p).count));
    for (int i = 0; i < n; ++i) sp.weight[i] = chain.omega(proposed[i]);
    remove_set(cfg, proposed, sp.set_new.data(), t, sp.after.data(), sp.scored.data());
    scoring.fill_gram(sp.set_new.data(), t, sp.scored.data());
    if (kind == kAdd) {
        int m_at = -1;
        for (int q = 0; q < t; ++q) {
            scoring.factor_less(t, q, sp.sub);
            sp.ev[q] = set_evidence(sp.sub);
            if (sp.set_new[q] == m) m_at = q;
        }
        log_q_reverse += log_chance(sp.ev.data(), m_at, weights_of(sp.ev.data(), t));
    } else {
        int m_at = -1;
        if (kind == kSwap) {
            for (int q = 0; q < t; ++q)
                if (sp.set_new[q] == m) m_at = q;
            log_q_reverse -= std::log(static_cast<double>(t));
        }
        scoring.factor_less(t, m_at, sp.stays);
        scoring.score_out(sp.stays, sp.after.data());
        log_q_reverse += log_chance(sp.ev.data(), j, weights_of(sp.ev.data(), cfg.p));
    }
    if (m >= 0) {
        const InformedProposal end_m =
            chain.proposal(m, sp.after[m], [proposed](int i) { return proposed[i]; });
        log_q_reverse += informed_spike_log_density(end_m, beta[m]);
    }
    if (s > 0) {
        remove_set(cfg, proposed, sp.set_in.data(), s, sp.after.data(), sp.partial.data());
        if (m >= 0) {
            const double* x = cfg.column(m);
            const double delta = beta[m] - sp.after[m];
            for (int i = 0; i < n; ++i) sp.partial[i] = sp.partial[i] - x[i] * delta;
        }
        scoring.fill_gram(sp.set_in.data(), s, sp.partial.data());
        factorise(sp.P.data(), sp.h.data(), s, sp.drawn);
        for (int q = 0; q < s; ++q) sp.values[q] = beta[sp.set_in[q]];
        log_q_reverse += sp.drawn.ok ? set_log_density(sp.drawn, sp.values.data()) : kMinusInfinity;
    }

    // Step 7.
    accepted = tempered_hastings_accept(
        host, chain_tempering(cfg, k), {proposal.logpost, proposal.loglik},
        {chains.logpost[k], chains.loglik[k]}, log_q_reverse, log_q_forward);
    if (accepted) {
        commit_block_change(chains, k, sp.changed.data(), sp.changed_values.data(),
                            sp.block_logprior.data(), changed, proposal);
    } else {
        restore_marks();
    }
    return kind;
}
