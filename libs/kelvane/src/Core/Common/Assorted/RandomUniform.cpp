/*
 * Draws pseudo-random doubles from three linear congruential sequences: two are combined into each
 * value, and the third picks which of 97 stored values is handed out and replaced. All callers
 * share one state without a lock, so calls from several threads need outside ordering.
 */
#include <kelvane/Core/Common/Assorted/RandomUniform.h>

namespace kelvane {

namespace {

// The multipliers keep each step within 32 bits: 7141 * 259199 + 54773 is 1850994832.
constexpr int m1 = 259200, ia1 = 7141, ic1 = 54773;
constexpr int m2 = 134456, ia2 = 8121, ic2 = 28411;
constexpr int m3 = 243000, ia3 = 4561, ic3 = 51349;
constexpr double rm1 = 1.0 / m1;
constexpr double rm2 = 1.0 / m2;

struct GeneratorState {
    int ix1 = 0, ix2 = 0, ix3 = 0;
    double table[97] = {};
    bool initialised = false;
};

GeneratorState state;

double combine(int ix1, int ix2)
{
    // The second sequence fills the gaps between multiples of 1 / m1, and the result stays in [0,
    // 1).
    return (ix1 + ix2 * rm2) * rm1;
}

} // namespace

double randomUniform(int* seed)
{
    GeneratorState& s = state;
    if (*seed < 0 || !s.initialised) {
        s.ix1 = (ic1 - *seed) % m1;
        s.ix1 = (ia1 * s.ix1 + ic1) % m1;
        s.ix2 = s.ix1 % m2;
        s.ix1 = (ia1 * s.ix1 + ic1) % m1;
        s.ix3 = s.ix1 % m3;
        for (double& entry : s.table) {
            s.ix1 = (ia1 * s.ix1 + ic1) % m1;
            s.ix2 = (ia2 * s.ix2 + ic2) % m2;
            entry = combine(s.ix1, s.ix2);
        }
        s.initialised = true;
        *seed = 1;
    }
    s.ix1 = (ia1 * s.ix1 + ic1) % m1;
    s.ix2 = (ia2 * s.ix2 + ic2) % m2;
    s.ix3 = (ia3 * s.ix3 + ic3) % m3;
    // ix3 is at most 242999, so j runs from 0 to 96.
    const int j = (97 * s.ix3) / m3;
    const double result = s.table[j];
    s.table[j] = combine(s.ix1, s.ix2);
    return result;
}

} // namespace kelvane
