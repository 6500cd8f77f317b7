// The twin search: column moments, the columns searched, then the products of
// every pair of centred columns, a tile of kTileWidth columns at a time (held
// row by row, so that one pass over a column's rows feeds every pair with the
// tile), each pair's products summed in row order, tiles shared out among
// threads and the strongest pairs merged in a fixed order.
#include "sampler/twin_search.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <system_error>
#include <thread>

#include "sampler/blocked_signals.h"
#include "sampler/row_workers.h"

namespace {

constexpr int kTileWidth = 8;

struct Moments {
    std::vector<double> mean;
    std::vector<double> norm;  // centred norms
};

// The mean and centred norm of every column of X, by plain double sums in
// row order.
Moments column_moments(const SamplerConfig& cfg) {
    Moments m;
    m.mean.assign(cfg.p, 0.0);
    m.norm.assign(cfg.p, 0.0);
    for (int j = 0; j < cfg.p; ++j) {
        const double* x = cfg.column(j);
        double sum = 0.0;
        for (int i = 0; i < cfg.n; ++i) sum += x[i];
        m.mean[j] = sum / cfg.n;
        double squares = 0.0;
        for (int i = 0; i < cfg.n; ++i) {
            const double centred = x[i] - m.mean[j];
            squares += centred * centred;
        }
        m.norm[j] = std::sqrt(squares);
    }
    return m;
}

// |correlation| of column j with y, 0 for a constant column, by plain double
// sums in row order.
std::vector<double> response_correlations(const SamplerConfig& cfg, const Moments& m) {
    double sum = 0.0;
    for (int i = 0; i < cfg.n; ++i) sum += cfg.y[i];
    const double y_mean = sum / cfg.n;
    std::vector<double> score(cfg.p, 0.0);
    for (int j = 0; j < cfg.p; ++j) {
        if (!(m.norm[j] > 0.0)) continue;
        const double* x = cfg.column(j);
        double products = 0.0;
        for (int i = 0; i < cfg.n; ++i) products += (x[i] - m.mean[j]) * (cfg.y[i] - y_mean);
        score[j] = std::fabs(products) / m.norm[j];
    }
    return score;
}

// All columns, or the max_columns most correlated with y; in increasing order.
std::vector<int> searched_columns(const SamplerConfig& cfg, const Moments& m, int max_columns) {
    std::vector<int> columns(cfg.p);
    for (int j = 0; j < cfg.p; ++j) columns[j] = j;
    if (cfg.p <= max_columns) return columns;
    const std::vector<double> score = response_correlations(cfg, m);
    std::partial_sort(
        columns.begin(), columns.begin() + max_columns, columns.end(),
        [&score](int u, int v) { return score[u] > score[v] || (score[u] == score[v] && u < v); });
    columns.resize(max_columns);
    std::sort(columns.begin(), columns.end());
    return columns;
}

// A pair above the threshold, with what ranks it: |correlation| first, then
// (a, b).
struct Candidate {
    double strength;
    TwinPair pair;
};

bool earlier(const Candidate& u, const Candidate& v) {
    return u.pair.a < v.pair.a || (u.pair.a == v.pair.a && u.pair.b < v.pair.b);
}

bool stronger(const Candidate& u, const Candidate& v) {
    return u.strength > v.strength || (u.strength == v.strength && earlier(u, v));
}

// One thread's share of the search: its tiles, its buffer and the strongest
// pairs it found (at most `keep`, held as a heap with the weakest on top).
// Everything is allocated before the thread starts: searching allocates
// nothing and cannot throw.
struct Share {
    const SamplerConfig* cfg;
    const Moments* moments;
    const std::vector<int>* columns;
    const std::vector<double>* centred;  // n x columns, column-major
    double threshold;
    int first_tile;
    int tile_step;
    std::size_t keep;
    std::vector<double> tile;  // n x kTileWidth, row by row
    std::vector<Candidate> kept;
};

void offer(Share& s, const Candidate& candidate) {
    if (s.kept.size() < s.keep) {
        s.kept.push_back(candidate);
        std::push_heap(s.kept.begin(), s.kept.end(), stronger);
    } else if (stronger(candidate, s.kept.front())) {
        std::pop_heap(s.kept.begin(), s.kept.end(), stronger);
        s.kept.back() = candidate;
        std::push_heap(s.kept.begin(), s.kept.end(), stronger);
    }
}

// products[c][l] = sum over rows, in row order, of x_c[i] * tile[i][l], for
// kColumnsAtOnce columns x_c at offsets `columns` apart: the sums are
// independent, so that they run side by side in vector registers.
constexpr int kColumnsAtOnce = 2;

void tile_products(const double* x, std::size_t columns, const double* tile, int n,
                   double products[kColumnsAtOnce][kTileWidth]) {
    double sum[kColumnsAtOnce][kTileWidth] = {};
    for (int i = 0; i < n; ++i) {
        const double* row = tile + static_cast<std::size_t>(i) * kTileWidth;
        for (int c = 0; c < kColumnsAtOnce; ++c) {
            const double xi = x[c * columns + i];
            for (int l = 0; l < kTileWidth; ++l) sum[c][l] += xi * row[l];
        }
    }
    for (int c = 0; c < kColumnsAtOnce; ++c)
        for (int l = 0; l < kTileWidth; ++l) products[c][l] = sum[c][l];
}

void consider_pair(Share& s, int a, int b, double products) {
    const std::vector<double>& norm = s.moments->norm;
    const int ja = (*s.columns)[a];
    const int jb = (*s.columns)[b];
    if (!(norm[ja] > 0.0 && norm[jb] > 0.0)) return;
    const double r = (products / norm[ja]) / norm[jb];
    if (!(std::fabs(r) > s.threshold)) return;
    offer(s, Candidate{std::fabs(r), TwinPair{ja, jb, r > 0.0 ? 1.0 : -1.0, norm[jb] / norm[ja]}});
}

// Every pair (a, b) with b in the tile starting at searched column q0 and
// a < b.
void search_tile(Share& s, int q0) {
    const int n = s.cfg->n;
    const int m = static_cast<int>(s.columns->size());
    const int width = std::min(kTileWidth, m - q0);
    const double* centred = s.centred->data();
    for (int i = 0; i < n; ++i)
        for (int l = 0; l < kTileWidth; ++l)
            s.tile[static_cast<std::size_t>(i) * kTileWidth + l] =
                l < width ? centred[static_cast<std::size_t>(q0 + l) * n + i] : 0.0;
    double products[kColumnsAtOnce][kTileWidth];
    // a < last <= m - 1, so a0 + 1 is a column too (its products are not
    // used when it is the last).
    const int last = q0 + width - 1;
    for (int a0 = 0; a0 < last; a0 += kColumnsAtOnce) {
        tile_products(centred + static_cast<std::size_t>(a0) * n, n, s.tile.data(), n, products);
        for (int a = a0; a < std::min(a0 + kColumnsAtOnce, last); ++a)
            for (int l = std::max(0, a + 1 - q0); l < width; ++l)
                consider_pair(s, a, q0 + l, products[a - a0][l]);
    }
}

void search_share(Share& s) {
    const int m = static_cast<int>(s.columns->size());
    for (int t = s.first_tile; t * kTileWidth < m; t += s.tile_step) search_tile(s, t * kTileWidth);
}

// The searched columns minus their means, column by column.
std::vector<double> centred_columns(const SamplerConfig& cfg, const Moments& m,
                                    const std::vector<int>& columns) {
    std::vector<double> centred(columns.size() * static_cast<std::size_t>(cfg.n));
    for (std::size_t q = 0; q < columns.size(); ++q) {
        const double* x = cfg.column(columns[q]);
        for (int i = 0; i < cfg.n; ++i) centred[q * cfg.n + i] = x[i] - m.mean[columns[q]];
    }
    return centred;
}

// Runs share 0 on the calling thread and the others on threads of their own
// (on the calling thread too when the system refuses one).
void run_shares(std::vector<Share>& shares) {
    std::vector<std::thread> started;
    started.reserve(shares.size());
    {
        const BlockedSignals blocked;
        for (std::size_t t = 1; t < shares.size(); ++t) {
            try {
                started.emplace_back(search_share, std::ref(shares[t]));
            } catch (const std::system_error&) {
                break;
            }
        }
    }
    search_share(shares[0]);
    for (std::size_t t = started.size() + 1; t < shares.size(); ++t) search_share(shares[t]);
    for (std::thread& thread : started) thread.join();
}

}  // namespace

int default_twin_columns(int n) {
    const double pairs = kTwinSearchProducts / std::max(n, 1);
    return std::max(2, static_cast<int>((1.0 + std::sqrt(1.0 + 8.0 * pairs)) / 2.0));
}

std::vector<TwinPair> find_twin_pairs(const SamplerConfig& cfg, double threshold, int max_columns,
                                      int threads) {
    std::vector<TwinPair> pairs;
    if (cfg.p < 2 || cfg.n < 2) return pairs;
    const Moments moments = column_moments(cfg);
    const std::vector<int> columns = searched_columns(cfg, moments, max_columns);
    const std::vector<double> centred = centred_columns(cfg, moments, columns);
    const int tiles = (static_cast<int>(columns.size()) + kTileWidth - 1) / kTileWidth;
    const int count = std::max(1, std::min({threads, kMaxThreads, tiles}));
    std::vector<Share> shares;
    shares.reserve(count);
    for (int t = 0; t < count; ++t) {
        shares.push_back(Share{&cfg,
                               &moments,
                               &columns,
                               &centred,
                               threshold,
                               t,
                               count,
                               static_cast<std::size_t>(cfg.p),
                               std::vector<double>(static_cast<std::size_t>(cfg.n) * kTileWidth),
                               {}});
        shares.back().kept.reserve(cfg.p);
    }
    run_shares(shares);
    std::vector<Candidate> found;
    for (const Share& s : shares) found.insert(found.end(), s.kept.begin(), s.kept.end());
    if (found.size() > static_cast<std::size_t>(cfg.p)) {
        std::partial_sort(found.begin(), found.begin() + cfg.p, found.end(), stronger);
        found.resize(cfg.p);
    }
    std::sort(found.begin(), found.end(), earlier);
    for (const Candidate& candidate : found) pairs.push_back(candidate.pair);
    return pairs;
}
