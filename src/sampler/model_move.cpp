// The model move's attempts: the scores of the sets it can propose (a
// Cholesky factor of the set that stays, bordered by each candidate), the
// picks, the joint draw of the new set's coefficients, and the
// Metropolis-Hastings test with the reverse move's terms scored at the
// proposed state. Scores of different candidates, and entries of a Gram
// matrix, are shared out over the fit's threads, each computed as on one.
#include "sampler/model_move.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "sampler/chain_approximation.h"
#include "sampler/chain_state.h"
#include "sampler/informed.h"
#include "sampler/metropolis.h"
#include "sampler/row_workers.h"

namespace {

constexpr double kMinusInfinity = -std::numeric_limits<double>::infinity();
// The largest set a move makes: one more than the largest it starts from.
constexpr int kRoom = kLargestModelMoveSet + 1;

enum Kind { kAdd = 0, kDelete = 1, kSwap = 2, kPairSwap = 3 };

MoveResults model_move_results() {
    MoveResults results;
    results.rates = {"model_add_acceptance", "model_delete_acceptance", "model_swap_acceptance",
                     "model_pair_swap_acceptance"};
    return results;
}

// sum_i a_i b_i, added in row order in double precision.
double row_sum(const double* a, const double* b, int n) {
    double sum = 0.0;
    for (int i = 0; i < n; ++i) sum += a[i] * b[i];
    return sum;
}

// row_sum(wx[a], x, n) for a < count into out: four sums at a time, each in
// row order as row_sum adds it, interleaved so that their additions overlap.
void cross_products(const double* const* wx, int count, const double* x, int n, double* out) {
    int a = 0;
    for (; a + 4 <= count; a += 4) {
        const double* w0 = wx[a];
        const double* w1 = wx[a + 1];
        const double* w2 = wx[a + 2];
        const double* w3 = wx[a + 3];
        double s0 = 0.0;
        double s1 = 0.0;
        double s2 = 0.0;
        double s3 = 0.0;
        for (int i = 0; i < n; ++i) {
            s0 += w0[i] * x[i];
            s1 += w1[i] * x[i];
            s2 += w2[i] * x[i];
            s3 += w3[i] * x[i];
        }
        out[a] = s0;
        out[a + 1] = s1;
        out[a + 2] = s2;
        out[a + 3] = s3;
    }
    for (; a < count; ++a) out[a] = row_sum(wx[a], x, n);
}

// The kinds a state of s coefficients in (of p) can make, in the order add,
// delete, swap, pair swap.
struct Kinds {
    int count = 0;
    int kind[4];
};

Kinds kinds_at(int s, int p) {
    Kinds kinds;
    if (s < p && s < kLargestModelMoveSet) kinds.kind[kinds.count++] = kAdd;
    if (s >= 1) kinds.kind[kinds.count++] = kDelete;
    if (s >= 1 && s < p) kinds.kind[kinds.count++] = kSwap;
    if (s >= 2 && s <= p - 2) kinds.kind[kinds.count++] = kPairSwap;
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

// The work space of one thread's candidate scores: a candidate's border.
struct Border {
    std::vector<double> g, y, u;  // kRoom each
    Border() : g(kRoom), y(kRoom), u(kRoom) {}
};

}  // namespace

// The work space of one attempt, allocated once.
struct ModelMoveSpace {
    std::vector<unsigned char> in;       // p: in at the current state
    std::vector<double> after;           // p: the coefficients at the proposed state
    std::vector<double> ev;              // p: the candidates' scores
    std::vector<double> ev_second;       // p: the second member's, given the first
    std::vector<double> scored_with;     // n: the scored residuals with a first member removed
    std::vector<int> with;               // kRoom: a set with a first member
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
    std::vector<double> y, u;     // kRoom each: a draw's solves
    std::vector<Border> borders;  // one per thread any pool can have (kMaxThreads)
    std::vector<double> values;   // kRoom
    std::vector<int> changed;     // 2 kRoom
    std::vector<double> changed_values;
    std::vector<const double*> block_x;
    std::vector<double> block_delta;
    std::vector<double> block_logprior;
    std::vector<int> out;         // p: the coefficients out, shuffled for a subset
    std::vector<int> candidates;  // p: those a change chooses from, increasing
    std::vector<int> reverse;     // p: those its reverse chooses from, increasing
    Factor stays;                 // the factor a candidate borders
    Factor drawn;                 // the factor of a draw or a density
    Factor sub;                   // the factor of a set less one

    ModelMoveSpace(int n, int p)
        : in(p),
          after(p),
          ev(p),
          ev_second(p),
          scored_with(n),
          with(kRoom),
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
          y(kRoom),
          u(kRoom),
          borders(kMaxThreads),
          values(kRoom),
          changed(2 * kRoom),
          changed_values(2 * kRoom),
          block_x(2 * kRoom),
          block_delta(2 * kRoom),
          block_logprior(2 * kRoom),
          out(p),
          candidates(p),
          reverse(p) {}
};

namespace {

// What the scores of one state are computed with: its weights, kappa and
// 1 / tau^2.
struct Scoring {
    const SamplerConfig& cfg;
    ModelMoveSpace& sp;
    RowWorkers& workers;
    double kappa;
    double inv_tau_sq;

    // P and h of `set` (count columns) from residuals e, the weighted columns
    // kept in sp.wx.
    void fill_gram(const int* set, int count, const double* e) const {
        const GramJob job{this, set, count, e};
        const void* contexts[kMaxThreads];
        for (int t = 0; t < workers.threads(); ++t) contexts[t] = &job;
        workers.run_parts(&gram_rows, contexts, count);
    }

    // Row a of fill_gram's P from the diagonal on, its mirror, h[a] and the
    // weighted column sp.wx[a]: written by this row alone.
    void fill_gram_row(const int* set, int count, const double* e, int a) const {
        const int n = cfg.n;
        const double* x = cfg.column(set[a]);
        double* wx = sp.wx.data() + static_cast<std::size_t>(a) * n;
        for (int i = 0; i < n; ++i) wx[i] = sp.weight[i] * x[i];
        for (int b = a; b < count; ++b) {
            double entry = kappa * row_sum(wx, cfg.column(set[b]), n);
            if (a == b) entry += inv_tau_sq;
            sp.P[a * kRoom + b] = entry;
            sp.P[b * kRoom + a] = entry;
        }
        sp.h[a] = kappa * row_sum(wx, e, n);
    }

    struct GramJob {
        const Scoring* scoring;
        const int* set;
        int count;
        const double* e;
    };

    // Rows of the Gram taken first, last, second, second last, ...: row a
    // has count - a entries, so consecutive items make parts of equal work.
    static void gram_rows(const void* context, int begin, int end) {
        const GramJob& job = *static_cast<const GramJob*>(context);
        for (int t = begin; t < end; ++t) {
            const int a = t % 2 == 0 ? t / 2 : job.count - 1 - t / 2;
            job.scoring->fill_gram_row(job.set, job.count, job.e, a);
        }
    }

    // The factor of the set in sp.P less its entries at positions left[0 ..
    // left_count), into f, and the weighted columns of what stays in
    // sp.base_wx.
    void factor_less(int count, const int* left, int left_count, Factor& f) const {
        const auto is_left = [&](int a) {
            for (int q = 0; q < left_count; ++q)
                if (left[q] == a) return true;
            return false;
        };
        int r = 0;
        for (int a = 0; a < count; ++a) {
            if (is_left(a)) continue;
            int c = 0;
            for (int b = 0; b < count; ++b) {
                if (is_left(b)) continue;
                sp.sub_P[r * kRoom + c++] = sp.P[a * kRoom + b];
            }
            sp.sub_h[r] = sp.h[a];
            sp.base_wx[r] = sp.wx.data() + static_cast<std::size_t>(a) * cfg.n;
            ++r;
        }
        factorise(sp.sub_P.data(), sp.sub_h.data(), r, f);
    }

    // ev of the factored set `f` bordered by candidate m at value b_m, from
    // the weighted columns in sp.base_wx and the residuals `scored`, with the
    // work space `border`.
    double bordered_evidence(const Factor& f, int m, double b_m, const double* scored,
                             Border& border) const {
        if (!f.ok) return kMinusInfinity;
        const int n = cfg.n;
        const int s = f.size;
        const double* x = cfg.column(m);
        const double* w = sp.weight.data();
        double dd = 0.0;
        double ee = 0.0;
        for (int i = 0; i < n; ++i) {
            const double wx = w[i] * x[i];
            dd += wx * x[i];
            ee += wx * scored[i];
        }
        cross_products(sp.base_wx.data(), s, x, n, border.g.data());
        for (int a = 0; a < s; ++a) border.g[a] = kappa * border.g[a];
        double yy = 0.0;
        double yz = 0.0;
        for (int a = 0; a < s; ++a) {
            double t = border.g[a];
            for (int q = 0; q < a; ++q) t -= f.l(a, q) * border.y[q];
            border.y[a] = t / f.l(a, a);
            yy += border.y[a] * border.y[a];
            yz += border.y[a] * f.z[a];
        }
        const double d = (kappa * dd + inv_tau_sq) - yy;
        if (!(d > 0.0)) return kMinusInfinity;
        const double h_m = kappa * (ee + b_m * dd);
        const double t = h_m - yz;
        const double mu_m = t / d;
        for (int a = s - 1; a >= 0; --a) {
            double v = border.y[a];
            for (int q = a + 1; q < s; ++q) v -= f.l(q, a) * border.u[q];
            border.u[a] = v / f.l(a, a);
        }
        double mom = 0.0;
        for (int a = 0; a < s; ++a) {
            const double mean = f.mu[a] - border.u[a] * mu_m;
            mom += std::log(mean * mean + (f.vdiag[a] + (border.u[a] * border.u[a]) / d));
        }
        mom += std::log(mu_m * mu_m + 1.0 / d);
        const double ev = 0.5 * ((f.zz + (t * t) / d) - (f.log_det + std::log(d))) + mom;
        return std::isfinite(ev) ? ev : kMinusInfinity;
    }

    // ev of each candidate other than `skip` bordering f, at the values
    // `beta`, into ev (minus infinity for `skip`).
    void score_candidates(const Factor& f, const double* beta, const double* scored, int skip,
                          const int* candidates, int count, double* ev) const {
        ScoreJob jobs[kMaxThreads];
        const void* contexts[kMaxThreads];
        for (int t = 0; t < workers.threads(); ++t) {
            jobs[t] = ScoreJob{this, &f, beta, scored, skip, candidates, ev, &sp.borders[t]};
            contexts[t] = &jobs[t];
        }
        workers.run_parts(&score_range, contexts, count);
    }

    struct ScoreJob {
        const Scoring* scoring;
        const Factor* f;
        const double* beta;
        const double* scored;
        int skip;
        const int* candidates;
        double* ev;
        Border* border;
    };

    static void score_range(const void* context, int begin, int end) {
        const ScoreJob& job = *static_cast<const ScoreJob*>(context);
        for (int q = begin; q < end; ++q) {
            const int m = job.candidates[q];
            job.ev[q] = m == job.skip ? kMinusInfinity
                                      : job.scoring->bordered_evidence(*job.f, m, job.beta[m],
                                                                       job.scored, *job.border);
        }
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

bool usable(const Weights& w) {
    return w.sum > 0.0 && std::isfinite(w.sum);
}

// The candidate that one uniform picks by the weights (model_move.h), -1 for
// none (drawing nothing when the weights are not usable).
int pick(Host& host, const double* ev, int count, const Weights& w) {
    if (!usable(w)) return -1;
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
    if (!usable(w)) return kMinusInfinity;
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

// Position of m in the increasing set, -1 if absent.
int position(const int* set, int count, int m) {
    for (int q = 0; q < count; ++q)
        if (set[q] == m) return q;
    return -1;
}

// How many of `out` coefficients out a change chooses from: K of them (all for
// K = 0).
int candidate_count(int K, int out) {
    return K > 0 ? std::min(K, out) : out;
}

// The candidates (model_move.h): the coefficients out (sp.in) into sp.out,
// then `size` of them into sp.candidates, increasing: all when size is their
// number, else a uniform subset by a partial shuffle.
void draw_candidates(Host& host, const SamplerConfig& cfg, ModelMoveSpace& sp, int size) {
    int out = 0;
    for (int m = 0; m < cfg.p; ++m)
        if (!sp.in[m]) sp.out[out++] = m;
    if (size < out) {
        for (int q = 0; q < size; ++q) {
            const int at = q + std::min(out - q - 1, static_cast<int>(host.uniform() * (out - q)));
            std::swap(sp.out[q], sp.out[at]);
        }
        std::sort(sp.out.begin(), sp.out.begin() + size);
    }
    std::copy(sp.out.begin(), sp.out.begin() + size, sp.candidates.begin());
}

// `from` (count, increasing) less the `leave` coefficients plus the `come`
// ones, increasing, into `to`; returns its length.
int exchanged(const int* from, int count, const int* leave, int n_leave, const int* come,
              int n_come, int* to) {
    int length = 0;
    for (int q = 0; q < count; ++q)
        if (position(leave, n_leave, from[q]) < 0) to[length++] = from[q];
    for (int q = 0; q < n_come; ++q) {
        int at = length++;
        for (; at > 0 && to[at - 1] > come[q]; --at) to[at] = to[at - 1];
        to[at] = come[q];
    }
    return length;
}

// The pair that comes in for the pair at positions left[0], left[1] of the
// state's set S (count), scored against `scored` (its residuals with S
// removed) at the values `beta`: log(P(a1) P(a2 | a1) + P(a2) P(a1 | a2)),
// P(a) by ev(B + a) over the candidates, P(b | a) by ev(B + a + b) over the
// others, B = S less the pair, each pass given a from the residuals `scored`
// with x_a beta_a added. With `host`, a1 and a2 are picked (a1 by the first
// pass, a2 by the second; -1 when either has no usable weight); otherwise they
// are given.
double pair_choice(const Scoring& scoring, const int* set, int count, const int* left,
                   const double* beta, const double* scored, const int* candidates,
                   int n_candidates, Host* host, int& a1, int& a2) {
    const SamplerConfig& cfg = scoring.cfg;
    ModelMoveSpace& sp = scoring.sp;
    scoring.fill_gram(set, count, scored);
    scoring.factor_less(count, left, 2, sp.stays);
    scoring.score_candidates(sp.stays, beta, scored, -1, candidates, n_candidates, sp.ev.data());
    const Weights first = weights_of(sp.ev.data(), n_candidates);
    if (host) {
        const int q = pick(*host, sp.ev.data(), n_candidates, first);
        if (q < 0) return kMinusInfinity;
        a1 = candidates[q];
    }
    const auto spot = [&](int a) { return position(candidates, n_candidates, a); };
    const double log_first[2] = {log_chance(sp.ev.data(), spot(a1), first),
                                 log_chance(sp.ev.data(), spot(a2 < 0 ? a1 : a2), first)};
    double log_second[2];
    const int pair[2] = {set[left[0]], set[left[1]]};
    for (int order = 0; order < 2; ++order) {
        const int given = order == 0 ? a1 : a2;
        const int with = exchanged(set, count, pair, 2, &given, 1, sp.with.data());
        const double* x = cfg.column(given);
        for (int i = 0; i < cfg.n; ++i) sp.scored_with[i] = scored[i] + x[i] * beta[given];
        scoring.fill_gram(sp.with.data(), with, sp.scored_with.data());
        scoring.factor_less(with, nullptr, 0, sp.stays);
        scoring.score_candidates(sp.stays, beta, sp.scored_with.data(), given, candidates,
                                 n_candidates, sp.ev_second.data());
        const Weights second = weights_of(sp.ev_second.data(), n_candidates);
        if (order == 0 && host) {
            const int q = pick(*host, sp.ev_second.data(), n_candidates, second);
            if (q < 0) return kMinusInfinity;
            a2 = candidates[q];
        }
        log_second[order] = log_chance(sp.ev_second.data(), spot(order == 0 ? a2 : a1), second);
    }
    const double forward = log_first[0] + log_second[0];
    const double backward =
        (host ? log_chance(sp.ev.data(), spot(a2), first) : log_first[1]) + log_second[1];
    const double top = std::max(forward, backward);
    if (!std::isfinite(top)) return kMinusInfinity;
    return top + std::log(std::exp(forward - top) + std::exp(backward - top));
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
    const int p = cfg.p;
    const Scoring scoring{cfg, sp, ctx.workers, cfg.inverse_temperatures[k] / chain.sigma2,
                          1.0 / cfg.prior.tau_sq};
    accepted = false;

    // Step 1.
    const int s = mark_set(cfg, host, chain.odds, beta, sp);
    if (s > kLargestModelMoveSet) return -1;
    const Kinds kinds = kinds_at(s, p);
    if (kinds.count == 0) return -1;
    const int kind =
        kinds.kind[std::min(kinds.count - 1, static_cast<int>(host.uniform() * kinds.count))];
    double log_q_forward = -std::log(static_cast<double>(kinds.count));
    const int n_out = p - s;
    const int n_candidates = kind == kDelete
                                 ? candidate_count(cfg.model_moves.candidates, n_out + 1) - 1
                                 : candidate_count(cfg.model_moves.candidates, n_out);
    draw_candidates(host, cfg, sp, n_candidates);
    const bool subset = n_candidates < n_out;
    if (subset && kind == kAdd)
        log_q_forward += std::log(static_cast<double>(n_candidates) / n_out);

    // Step 2, scored at the current state.
    for (int i = 0; i < n; ++i) sp.weight[i] = chain.omega(resid[i]);
    remove_set(cfg, resid, sp.set_in.data(), s, beta, sp.scored.data());
    int leaving[2] = {-1, -1};   // the coefficients that go out
    int entering[2] = {-1, -1};  // those that come in
    int n_leaving = 0;
    int n_entering = 0;
    if (kind == kDelete) {
        scoring.fill_gram(sp.set_in.data(), s, sp.scored.data());
        for (int q = 0; q < s; ++q) {
            scoring.factor_less(s, &q, 1, sp.sub);
            sp.ev[q] = set_evidence(sp.sub);
        }
        const Weights w = weights_of(sp.ev.data(), s);
        const int at = pick(host, sp.ev.data(), s, w);
        if (at < 0) return kind;
        log_q_forward += log_chance(sp.ev.data(), at, w);
        leaving[n_leaving++] = sp.set_in[at];
    } else if (kind == kPairSwap) {
        int left[2];
        left[0] = std::min(s - 1, static_cast<int>(host.uniform() * s));
        left[1] = std::min(s - 2, static_cast<int>(host.uniform() * (s - 1)));
        if (left[1] >= left[0]) ++left[1];
        log_q_forward += std::log(2.0 / (static_cast<double>(s) * (s - 1)));
        leaving[0] = sp.set_in[left[0]];
        leaving[1] = sp.set_in[left[1]];
        n_leaving = 2;
        int m1 = -1;
        int m2 = -1;
        const double log_pair =
            pair_choice(scoring, sp.set_in.data(), s, left, beta, sp.scored.data(),
                        sp.candidates.data(), n_candidates, &host, m1, m2);
        if (m1 < 0 || m2 < 0) return kind;
        log_q_forward += log_pair;
        entering[0] = m1;
        entering[1] = m2;
        n_entering = 2;
    } else {
        scoring.fill_gram(sp.set_in.data(), s, sp.scored.data());
        int at = -1;
        if (kind == kSwap) {
            at = std::min(s - 1, static_cast<int>(host.uniform() * s));
            leaving[n_leaving++] = sp.set_in[at];
            log_q_forward -= std::log(static_cast<double>(s));
        }
        scoring.factor_less(s, &at, at < 0 ? 0 : 1, sp.stays);
        scoring.score_candidates(sp.stays, beta, sp.scored.data(), -1, sp.candidates.data(),
                                 n_candidates, sp.ev.data());
        const Weights w = weights_of(sp.ev.data(), n_candidates);
        const int q = pick(host, sp.ev.data(), n_candidates, w);
        if (q < 0) return kind;
        log_q_forward += log_chance(sp.ev.data(), q, w);
        entering[n_entering++] = sp.candidates[q];
    }

    // Step 3.
    double new_leaving[2] = {0.0, 0.0};
    for (int q = 0; q < n_leaving; ++q) {
        const int j = leaving[q];
        const InformedProposal start =
            chain.proposal(j, beta[j], [resid](int i) { return resid[i]; });
        new_leaving[q] = draw_informed_spike(host, start);
        if (!std::isfinite(new_leaving[q]) || in_slab(cfg.prior, chain.odds, host, new_leaving[q]))
            return kind;
        log_q_forward += informed_spike_log_density(start, new_leaving[q]);
    }

    // Step 4.
    const int t =
        exchanged(sp.set_in.data(), s, leaving, n_leaving, entering, n_entering, sp.set_new.data());
    remove_set(cfg, resid, sp.set_new.data(), t, beta, sp.partial.data());
    for (int q = 0; q < n_leaving; ++q) {
        const double* x = cfg.column(leaving[q]);
        const double delta = new_leaving[q] - beta[leaving[q]];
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

    // Step 5: I and T together, increasing; what leaves takes its spike draw.
    int changed = 0;
    for (int qi = 0, qt = 0; qi < s || qt < t;) {
        const int a = qi < s ? sp.set_in[qi] : p;
        const int b = qt < t ? sp.set_new[qt] : p;
        if (b <= a) {
            sp.changed[changed] = b;
            sp.changed_values[changed++] = sp.values[qt++];
            if (a == b) ++qi;
        } else {
            sp.changed[changed] = a;
            sp.changed_values[changed++] = new_leaving[a == leaving[0] ? 0 : 1];
            ++qi;
        }
    }
    const BlockProposal proposal = evaluate_block_change(
        cfg, host, chains, ctx.workers, k, sp.changed.data(), sp.changed_values.data(), changed,
        sp.block_x.data(), sp.block_delta.data(), sp.block_logprior.data());

    // Step 6: the reverse move at the proposed state.
    for (int a = 0; a < p; ++a) sp.after[a] = beta[a];
    for (int q = 0; q < changed; ++q) sp.after[sp.changed[q]] = sp.changed_values[q];
    const double* proposed = chains.proposed_resid;
    double log_q_reverse = -std::log(static_cast<double>(kinds_at(t, p).count));
    if (subset && kind == kDelete)
        log_q_reverse += std::log(static_cast<double>(n_candidates + 1) / (n_out + 1));
    for (int i = 0; i < n; ++i) sp.weight[i] = chain.omega(proposed[i]);
    remove_set(cfg, proposed, sp.set_new.data(), t, sp.after.data(), sp.scored.data());
    if (kind == kAdd) {
        scoring.fill_gram(sp.set_new.data(), t, sp.scored.data());
        for (int q = 0; q < t; ++q) {
            scoring.factor_less(t, &q, 1, sp.sub);
            sp.ev[q] = set_evidence(sp.sub);
        }
        log_q_reverse += log_chance(sp.ev.data(), position(sp.set_new.data(), t, entering[0]),
                                    weights_of(sp.ev.data(), t));
    } else if (kind == kPairSwap) {
        const int left[2] = {position(sp.set_new.data(), t, entering[0]),
                             position(sp.set_new.data(), t, entering[1])};
        log_q_reverse += std::log(2.0 / (static_cast<double>(t) * (t - 1)));
        int a1 = leaving[0];
        int a2 = leaving[1];
        const int n_reverse = exchanged(sp.candidates.data(), n_candidates, entering, 2, leaving, 2,
                                        sp.reverse.data());
        log_q_reverse +=
            pair_choice(scoring, sp.set_new.data(), t, left, sp.after.data(), sp.scored.data(),
                        sp.reverse.data(), n_reverse, nullptr, a1, a2);
    } else {
        scoring.fill_gram(sp.set_new.data(), t, sp.scored.data());
        int at = -1;
        if (kind == kSwap) {
            at = position(sp.set_new.data(), t, entering[0]);
            log_q_reverse -= std::log(static_cast<double>(t));
        }
        const int n_reverse = exchanged(sp.candidates.data(), n_candidates, entering, n_entering,
                                        leaving, 1, sp.reverse.data());
        scoring.factor_less(t, &at, at < 0 ? 0 : 1, sp.stays);
        scoring.score_candidates(sp.stays, sp.after.data(), sp.scored.data(), -1, sp.reverse.data(),
                                 n_reverse, sp.ev.data());
        log_q_reverse +=
            log_chance(sp.ev.data(), position(sp.reverse.data(), n_reverse, leaving[0]),
                       weights_of(sp.ev.data(), n_reverse));
    }
    for (int q = 0; q < n_entering; ++q) {
        const int m = entering[q];
        const InformedProposal end =
            chain.proposal(m, sp.after[m], [proposed](int i) { return proposed[i]; });
        log_q_reverse += informed_spike_log_density(end, beta[m]);
    }
    if (s > 0) {
        remove_set(cfg, proposed, sp.set_in.data(), s, sp.after.data(), sp.partial.data());
        for (int q = 0; q < n_entering; ++q) {
            const double* x = cfg.column(entering[q]);
            const double delta = beta[entering[q]] - sp.after[entering[q]];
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
    if (accepted)
        commit_block_change(chains, k, sp.changed.data(), sp.changed_values.data(),
                            sp.block_logprior.data(), changed, proposal);
    return kind;
}
