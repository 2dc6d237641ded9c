/*
 * Produces uniform doubles strictly between 0 and 1 by combining two congruential generators
 * through a 32-entry shuffle table. All state is in the caller's RandomState; a seed of zero or
 * below triggers the setup, which leaves it positive.
 */
#include <miravel/utils/NonNegativeFactorization.h>

namespace MIRAVEL::utils {

namespace {

constexpr std::int32_t Modulus1 = 2147483563;
constexpr std::int32_t Modulus2 = 2147483399;
constexpr std::int32_t Multiplier1 = 40014;
constexpr std::int32_t Multiplier2 = 40692;
constexpr std::int32_t Quotient1 = 53668;
constexpr std::int32_t Quotient2 = 52774;
constexpr std::int32_t Remainder1 = 12211;
constexpr std::int32_t Remainder2 = 3791;
constexpr std::int32_t TableSize = 32;
constexpr std::int32_t TableDivisor = 1 + (Modulus1 - 1) / TableSize;
constexpr double Scale = 1.0 / Modulus1;
constexpr double LargestValue = 1.0 - 2.220446049250313e-16;

/// value = multiplier * value mod modulus without overflow (Schrage).
std::int32_t step(std::int32_t value, std::int32_t multiplier, std::int32_t quotient,
    std::int32_t remainder, std::int32_t modulus)
{
    // Needs quotient = modulus / multiplier and remainder = modulus % multiplier. With the first
    // constants, value 53669 gives k = 1 and 40014 - 12211 = 27803.
    const std::int32_t k = value / quotient;
    value = multiplier * (value - k * quotient) - k * remainder;
    return value < 0 ? value + modulus : value;
}

} // namespace

double ran2(RandomState& state)
{
    if (state.seed <= 0) {
        // Zero becomes 1, because a zero state would stay zero.
        state.seed = -state.seed < 1 ? 1 : -state.seed;
        state.second = state.seed;
        // The first eight steps are discarded as warm-up; the remaining 32 fill the table.
        for (std::int32_t j = TableSize + 7; j >= 0; --j) {
            state.seed = step(state.seed, Multiplier1, Quotient1, Remainder1, Modulus1);
            if (j < TableSize)
                state.table[j] = state.seed;
        }
        state.last = state.table[0];
    }
    state.seed = step(state.seed, Multiplier1, Quotient1, Remainder1, Modulus1);
    state.second = step(state.second, Multiplier2, Quotient2, Remainder2, Modulus2);
    // TableDivisor keeps j within 0 to 31.
    const std::int32_t j = state.last / TableDivisor;
    state.last = state.table[j] - state.second;
    state.table[j] = state.seed;
    if (state.last < 1)
        state.last += Modulus1 - 1;
    const double value = Scale * state.last;
    return value > LargestValue ? LargestValue : value;
}

} // namespace MIRAVEL::utils
