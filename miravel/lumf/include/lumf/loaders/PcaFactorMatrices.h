#pragma once

#include <cstdint>
#include <vector>

namespace lumf {

class LumfChunkedDataNode;

/// One factorisation of a chunk: "MatrixU" (rowsU x rank) and "MatrixSxV"
/// (rowsSxV x rank), row by row.
struct PcaFactorMatrices {
    std::uint64_t rowsU = 0;
    std::uint64_t rowsSxV = 0;
    std::uint64_t rank = 0;
    std::vector<float> matrixU;
    std::vector<float> matrixSxV;

    /// Row `angular` of U times row `texel` of SxV over the first
    /// `components` columns, summed in float. The caller keeps the indices
    /// inside the matrices.
    float reconstruct(std::uint64_t angular, std::uint64_t texel, std::uint64_t components) const
    {
        const float* u = matrixU.data() + angular * rank;
        const float* sxv = matrixSxV.data() + texel * rank;
        float sum = 0.0f;
        for (std::uint64_t c = 0; c < components; ++c)
            sum += u[c] * sxv[c];
        return sum;
    }

    /// The components a GPU decoder can use: the rank and `limit`, each
    /// rounded down to a multiple of 4, whichever is smaller. Throws
    /// MaterialFileErrorOf<std::runtime_error> "Less than 4 components not
    /// allowed" when that is 0.
    std::uint64_t usableComponents(std::uint64_t limit) const;

    /// Whether both matrices hold their stated sizes.
    bool isComplete() const
    {
        return matrixU.size() == rowsU * rank && matrixSxV.size() == rowsSxV * rank;
    }
};

// The factor readers resolve each (channel, chunk) of the chunk lookup
// operator in the resources of the representation's material. They answer
// false without channels (logged), without chunk lookup operator or material
// resources, for a pair without location, and for a location that does not
// lead to PCA-compressed data with two-dimensional "MatrixU" and
// "MatrixSxV"; records read before stay. A failed matrix read leaves zeros.

/// One record per channel; the last chunk of a channel wins.
bool readFullMatrixFactors(
    LumfChunkedDataNode& representation, std::vector<PcaFactorMatrices>& out);

/// Record c + k x C for channel c, chunk k of C channels, C x `numViews`
/// records. False, `out` untouched, when a channel has more chunks than
/// `numViews`.
bool readPerViewFactors(std::uint64_t numViews, LumfChunkedDataNode& representation,
    std::vector<PcaFactorMatrices>& out);

} // namespace lumf
