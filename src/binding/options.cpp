// The options list: a named list (or NULL for all defaults); unknown names,
// repeated names and values of the wrong kind are errors that name the option.
#include "binding/options.h"

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

#include "binding/convert.h"

namespace {

// Throws a C++ exception and never returns, so callers need no fallback value after it. The entry
// points' BEGIN_RCPP and END_RCPP turn it into an R error once the destructors have run.
[[noreturn]] void reject(const std::string& message) {
    throw std::invalid_argument(message);
}

// No coercion takes place: 1, "TRUE" and NA are all refused. The tests run left to right, so
// element 0 is read only once the type and the length of one are established.
bool as_flag(SEXP value, const char* name) {
    if (TYPEOF(value) != LGLSXP || Rf_xlength(value) != 1 || LOGICAL(value)[0] == NA_LOGICAL)
        reject(tfm::format("Option `%s` must be TRUE or FALSE.", name));
    return LOGICAL(value)[0] != 0;
}

// The value of a length-one integer or double vector; NA otherwise.
double single_number(SEXP value) {
    // The length is tested first, so that NULL or an empty vector never has its first element
    // read.
    if (Rf_xlength(value) != 1) return NA_REAL;
    // An integer NA must not be returned as a number, since it would become -2147483648. It fails
    // this test and the next, and ends as NA_REAL.
    if (TYPEOF(value) == INTSXP && INTEGER(value)[0] != NA_INTEGER) return INTEGER(value)[0];
    if (TYPEOF(value) == REALSXP) return REAL(value)[0];
    return NA_REAL;
}

// Accepts doubles as well as integers, so both 3L and 3 give 3, while 2.5 is truncated to 2,
// compares unequal and is refused.
int as_whole_number(SEXP value, const char* name, int min) {
    const double x = single_number(value);
    // The test is written as a negated acceptance because every comparison with NA or NaN is
    // false, which makes them fail here. The range is checked before the cast to long long, whose
    // result would be undefined for a value too large for it; the upper bound also makes the final
    // cast to int exact.
    if (!(x >= min && x <= 2147483647.0 && x == static_cast<double>(static_cast<long long>(x))))
        reject(tfm::format("Option `%s` must be a whole number of at least %d.", name, min));
    return static_cast<int>(x);
}

// A finite number of at least `min` (strictly above it when `strict`).
double as_number(SEXP value, const char* name, double min, bool strict) {
    const double x = single_number(value);
    // With min 0, a strict option refuses 0 and a non-strict one takes it.
    const bool in_range = strict ? x > min : x >= min;
    // isfinite is needed besides the range, since positive infinity would pass either comparison.
    if (!(std::isfinite(x) && in_range))
        reject(tfm::format("Option `%s` must be a finite number %s %g.", name,
                           strict ? "above" : "of at least", min));
    return x;
}

// A number strictly between 0 and 1.
double as_open_unit(SEXP value, const char* name) {
    const double x = single_number(value);
    // NA fails both comparisons, so the negation refuses it along with 0, 1 and the infinities.
    if (!(x > 0.0 && x < 1.0))
        reject(tfm::format("Option `%s` must be a number strictly between 0 and 1.", name));
    return x;
}

// Whether the options list names `name` (names are unique by then).
bool is_given(SEXP names, R_xlen_t count, const char* name) {
    // With a count of 0 the names may be R's NULL; the loop then never touches them.
    for (R_xlen_t i = 0; i < count; ++i)
        if (std::strcmp(name, CHAR(STRING_ELT(names, i))) == 0) return true;
    return false;
}

// The parameters of a move and the flag that switches it on.
struct SwitchedParameter {
    // The flag is held twice: as text for the message, and as a pointer to member through which
    // check_switches reads its parsed value.
    const char* name;
    const char* flag;
    bool SamplerOptions::*on;
};

// A parameter that belongs to a flag needs a row here, or it would be accepted without complaint
// while its move is off.
constexpr SwitchedParameter kSwitchedParameters[] = {
    {"sigma_floor", "learn_sigma2", &SamplerOptions::learn_sigma2},
    {"sigma_scale", "learn_sigma2", &SamplerOptions::learn_sigma2},
    {"inclusion_prior_a", "learn_inclusion", &SamplerOptions::learn_inclusion},
    {"inclusion_prior_b", "learn_inclusion", &SamplerOptions::learn_inclusion},
    {"nu_prior_shape", "learn_nu", &SamplerOptions::learn_nu},
    {"nu_prior_rate", "learn_nu", &SamplerOptions::learn_nu},
    {"intercept_prior_sd", "learn_intercept", &SamplerOptions::learn_intercept},
    {"twin_threshold", "twin_moves", &SamplerOptions::twin_moves},
    {"twins_when_out", "twin_moves", &SamplerOptions::twin_moves},
    {"twin_search_columns", "twin_moves", &SamplerOptions::twin_moves},
};

// A move is on only by its own switch: a parameter given with the move off
// says two contradicting things, and a move on needs the parameters it has no
// default for. The Beta(a, b) prior of a learnt inclusion probability comes
// whole.
void check_switches(const SamplerOptions& out, SEXP names, R_xlen_t count) {
    // Whether an option was given is read from the names, because a parsed field looks the same
    // whether it holds its default or an equal value from the user.
    const bool a_given = is_given(names, count, "inclusion_prior_a");
    const bool b_given = is_given(names, count, "inclusion_prior_b");
    if (a_given && !b_given)
        reject(
            "Option `inclusion_prior_a` needs option `inclusion_prior_b`: both parameters of "
            "the Beta prior of the inclusion probability.");
    if (b_given && !a_given)
        reject(
            "Option `inclusion_prior_b` needs option `inclusion_prior_a`: both parameters of "
            "the Beta prior of the inclusion probability.");
    // Presence counts, not the value: `twins_when_out = FALSE` is refused too when `twin_moves` is
    // off.
    for (const SwitchedParameter& parameter : kSwitchedParameters)
        if (!(out.*parameter.on) && is_given(names, count, parameter.name))
            reject(tfm::format("Option `%s` needs `%s = TRUE`.", parameter.name, parameter.flag));
    // This switch is a count rather than a flag, with 0 meaning off, so it cannot be a row of the
    // table.
    if (out.model_moves == 0 && is_given(names, count, "model_move_candidates"))
        reject("Option `model_move_candidates` needs `model_moves` of at least 1.");
    if (out.twin_moves && !is_given(names, count, "twin_threshold"))
        reject(
            "Option `twin_moves = TRUE` needs option `twin_threshold`, the correlation above "
            "which two predictors are twins.");
    // Testing a alone is enough, since the checks above have already refused one parameter without
    // the other.
    if (out.learn_inclusion && !a_given)
        reject(
            "Option `learn_inclusion = TRUE` needs options `inclusion_prior_a` and "
            "`inclusion_prior_b`: both parameters of the Beta prior of the inclusion "
            "probability.");
}

// A numeric (integer or double) matrix, as doubles; its dimensions and values
// are checked against the call in apply_options.
void set_run_starts(SEXP value, RoutineOptions& parsed) {
    if (!((TYPEOF(value) == REALSXP || TYPEOF(value) == INTSXP) && Rf_isMatrix(value)))
        reject("Option `run_starts` must be a numeric matrix.");
    // A double matrix is kept as it is and an integer one is copied. The pointer below must be
    // taken from this held object, and it stays valid only while some RoutineOptions or the
    // caller's list keeps that object alive.
    parsed.run_starts = coerce_vector(value, REALSXP);
    SamplerOptions& out = parsed.sampler;
    out.run_starts = REAL(parsed.run_starts);
    out.run_starts_rows = Rf_nrows(value);
    out.run_starts_cols = Rf_ncols(value);
}

}  // namespace

// Parses the list in one pass, in the order given, so the first bad entry is the one reported.
// Rules that relate options to each other wait until the pass is over.
RoutineOptions as_routine_options(SEXP options) {
    RoutineOptions parsed;
    SamplerOptions& out = parsed.sampler;
    if (Rf_isNull(options)) return parsed;
    if (TYPEOF(options) != VECSXP) reject("`options` must be a named list.");
    const R_xlen_t count = Rf_xlength(options);
    SEXP names = Rf_getAttrib(options, R_NamesSymbol);
    // An empty list has no names and is accepted, leaving the defaults in place.
    if (count > 0 && Rf_isNull(names)) reject("`options` must be a named list.");
    for (R_xlen_t i = 0; i < count; ++i) {
        const char* name = CHAR(STRING_ELT(names, i));
        // R lists may repeat a name, and the later value would silently win. Each name is compared
        // with those before it: for a, b, a the third entry is refused before its value is parsed.
        for (R_xlen_t before = 0; before < i; ++before)
            if (std::strcmp(name, CHAR(STRING_ELT(names, before))) == 0)
                reject(tfm::format("Option `%s` is given twice.", name));
        SEXP value = VECTOR_ELT(options, i);
        if (std::strcmp(name, "record_coefficients") == 0) {
            out.record_coefficients = as_flag(value, name);
        } else if (std::strcmp(name, "first_run") == 0) {
            out.first_run = as_whole_number(value, name, 0);
        } else if (std::strcmp(name, "total_runs") == 0) {
            out.total_runs = as_whole_number(value, name, 1);
        } else if (std::strcmp(name, "run_starts") == 0) {
            set_run_starts(value, parsed);
        } else if (std::strcmp(name, "learn_sigma2") == 0) {
            out.learn_sigma2 = as_flag(value, name);
        } else if (std::strcmp(name, "sigma_floor") == 0) {
            out.sigma_floor = as_number(value, name, 0.0, false);
        } else if (std::strcmp(name, "sigma_scale") == 0) {
            out.sigma_scale = as_number(value, name, 0.0, true);
        } else if (std::strcmp(name, "learn_nu") == 0) {
            out.learn_nu = as_flag(value, name);
        } else if (std::strcmp(name, "nu_prior_shape") == 0) {
            out.nu_prior_shape = as_number(value, name, 0.0, true);
        } else if (std::strcmp(name, "nu_prior_rate") == 0) {
            out.nu_prior_rate = as_number(value, name, 0.0, true);
        } else if (std::strcmp(name, "learn_inclusion") == 0) {
            out.learn_inclusion = as_flag(value, name);
        } else if (std::strcmp(name, "inclusion_prior_a") == 0) {
            out.inclusion_prior_a = as_number(value, name, 0.0, true);
        } else if (std::strcmp(name, "inclusion_prior_b") == 0) {
            out.inclusion_prior_b = as_number(value, name, 0.0, true);
        } else if (std::strcmp(name, "learn_intercept") == 0) {
            out.learn_intercept = as_flag(value, name);
        } else if (std::strcmp(name, "intercept_prior_sd") == 0) {
            out.intercept_prior_sd = as_number(value, name, 0.0, true);
        } else if (std::strcmp(name, "threads") == 0) {
            out.threads = as_whole_number(value, name, 1);
        } else if (std::strcmp(name, "twin_moves") == 0) {
            out.twin_moves = as_flag(value, name);
        } else if (std::strcmp(name, "twin_threshold") == 0) {
            out.twin_threshold = as_open_unit(value, name);
        } else if (std::strcmp(name, "twins_when_out") == 0) {
            out.twins_when_out = as_flag(value, name);
        } else if (std::strcmp(name, "twin_search_columns") == 0) {
            out.twin_search_columns = as_whole_number(value, name, 2);
        } else if (std::strcmp(name, "informed_jumps") == 0) {
            out.informed_jumps = as_flag(value, name);
        } else if (std::strcmp(name, "predictor_swaps") == 0) {
            out.predictor_swaps = as_whole_number(value, name, 0);
        } else if (std::strcmp(name, "pair_swaps") == 0) {
            out.pair_swaps = as_whole_number(value, name, 0);
        } else if (std::strcmp(name, "model_moves") == 0) {
            out.model_moves = as_whole_number(value, name, 0);
        } else if (std::strcmp(name, "model_move_candidates") == 0) {
            out.model_move_candidates = as_whole_number(value, name, 2);
        } else if (std::strcmp(name, "adaptive_scan") == 0) {
            out.adaptive_scan = as_flag(value, name);
        } else if (std::strcmp(name, "temper_likelihood") == 0) {
            out.temper_likelihood = as_flag(value, name);
        } else if (std::strcmp(name, "progress") == 0) {
            // NULL as an element is refused as well; to have no progress reports, the option is
            // left out.
            if (!Rf_isFunction(value)) reject("Option `progress` must be a function.");
            // Both fields are set together: the flag goes into the sampler's options, while the
            // function itself goes to the R host that calls it.
            out.progress = true;
            parsed.progress = value;
        } else {
            reject(tfm::format("Unknown option `%s`.", name));
        }
    }
    // This must follow the loop, because a switch may come after its parameters: `sigma_scale`
    // listed before `learn_sigma2 = TRUE` is valid.
    check_switches(out, names, count);
    return parsed;
}
