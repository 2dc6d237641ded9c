#pragma once

// The Householder QR factorisation A = Q R of a tall matrix, in blocks of
// reflectors applied together, so that a decomposition of the small R can
// stand in for one of the whole of A.

#include <vector>

namespace kelvane::qr {

struct Block;

/// Q R of an m x n row-major matrix with m >= n >= 1. Q is kept as its
/// reflectors, never formed. Holds copies only; one thread at a time.
class HouseholderQr {
public:
    HouseholderQr(const double* rowMajor, int rows, int columns);
    ~HouseholderQr();

    /// R as an n x n row-major matrix, zeros below the diagonal.
    std::vector<double> upperTriangle() const;

    /// c (m x k, row-major) becomes Q c.
    void applyQ(double* c, int k) const;

private:
    int m_rows;
    int m_columns;
    /// R on and above the diagonal, each reflector's tail below it.
    std::vector<double> m_factors;
    /// The reflectors in blocks, first columns first.
    std::vector<Block> m_blocks;
};

} // namespace kelvane::qr
