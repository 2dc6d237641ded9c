#pragma once

#include <miravel/utils/NonNegativeFactorization.h>

#include <ov/base/ProgressListener.h>

#include <cstdint>
#include <vector>

namespace MIRAVEL::utils {

/// A piecewise-constant density over at most 128 bins on [0, 1]; a plain
/// value type. build() throws std::runtime_error
/// "Static data assumption violated (Density1D)" for more than 128 values
/// and std::invalid_argument "Negative value count (Density1D)" for fewer
/// than 0, and then leaves the density unchanged.
struct Density1D {
    static constexpr int Capacity = 128;

    float func[Capacity] = {};
    float cdf[Capacity + 1] = {};
    std::int32_t count = 1;
    float funcInt = 0.0f;
    float invFuncInt = 0.0f; ///< 0 when the density is degenerate

    void build(const float* values, int n);
    /// Cumulative table and integral of the first `count` bins; a total not
    /// above 2^-23 makes the density degenerate (one bin of value 0).
    void computeCdf();
};

/// The reflectance of a material written as a sum of components for
/// importance sampling: each has a weight table over the outgoing cells
/// (n_thetao x n_phio) and densities over the half-vector angles. Held by
/// std::shared_ptr; read-only once built, so readers may share it.
struct FactorizedBRDFSampler {
    std::int32_t resolution[4] = {}; ///< n_thetao, n_phio, n_thetah, n_phih
    std::vector<Density1D> thetaDensities;
    std::vector<Density1D> phiDensities;
    std::vector<FloatTable> weights;
    std::uint64_t componentCount = 0;

    /// Factorises the table V (one row per half-vector cell, row
    /// iphih * n_thetah + ithetah; one column per outgoing cell) at rank r,
    /// then builds from the factors. G and F receive them when given.
    void buildFromTable(int nThetaOut, int nPhiOut, int nThetaHalf, int nPhiHalf, int rank, int k,
        const FloatTable& v, FloatTable* g = nullptr, FloatTable* f = nullptr,
        ov::ProgressListener* progress = nullptr);

    /// Splits every column of G once more at rank K into theta and phi
    /// densities. The factors may come from a file, so they are checked
    /// first: std::runtime_error "Factorized BRDF sampler: <mismatch>" when
    /// G's rows are not n_thetah * n_phih, F's columns not n_thetao * n_phio,
    /// F's rows not G's columns, or K or a resolution is below 1; the
    /// sampler is then unchanged. More than 128 half-vector cells along an
    /// axis throw Density1D's error.
    void buildFromFactors(int nThetaOut, int nPhiOut, int nThetaHalf, int nPhiHalf, int k,
        const FloatTable& g, const FloatTable& f);
};

} // namespace MIRAVEL::utils
