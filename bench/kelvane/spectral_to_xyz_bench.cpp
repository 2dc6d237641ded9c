// Times Kelvane's spectral-to-XYZ step over many random 36-band spectra
// (380 to 730 nm at 10 nm, D50) and reports it as ratios to two floors: the
// same (N x 36)(36 x 3) product by OpenBLAS's cblas_dgemm, and one
// vectorised read of the data (the memory-bandwidth floor, ReadFloor.h).
// The default weighting (method 4,
// weights distributed onto the data's own samples) and method 1 (each
// spectrum resampled to 1 nm by PCHIP first) are timed separately.
//
// Usage: kelvane-spectral-bench [spectra]   (default 4194304)

#include <BenchTiming.h>
#include <ReadFloor.h>

#include <kelvane/Core/Common/ColorTransform/ColorSpaceStruct.h>
#include <kelvane/Core/Common/ColorTransform/DescriptorPresets.h>
#include <kelvane/Core/Common/ColorTransform/SpectralColorSpace.h>

#include <cblas.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

constexpr int bands = 36;

double convertAll(const kelvane::cColorSpaceSpectral& step, const std::vector<double>& spectra,
    std::vector<double>& xyz, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        step.toXYZ(spectra.data() + i * bands, xyz.data() + i * 3);
    return xyz[0];
}

} // namespace

int main(int argc, char** argv)
{
    const std::size_t count = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 4194304u;
    std::vector<double> spectra(count * bands);
    std::mt19937_64 random(12345);
    std::uniform_real_distribution<double> reflectance(0.0, 1.0);
    for (double& v : spectra)
        v = reflectance(random);
    std::vector<double> xyz(count * 3);

    kelvane::ColorSpaceStruct descriptor;
    kelvane::initSpectralD50Descriptor380(descriptor);
    const kelvane::cColorSpaceSpectral distributed(descriptor, descriptor);
    descriptor.m_spectralMethod = 1;
    const kelvane::cColorSpaceSpectral resampled(descriptor, descriptor);

    // The weights as a 36 x 3 matrix: the XYZ of each unit spectrum.
    std::vector<double> weights(bands * 3);
    for (int b = 0; b < bands; ++b) {
        std::vector<double> unit(bands, 0.0);
        unit[b] = 1.0;
        double out[3];
        distributed.toXYZ(unit.data(), out);
        for (int c = 0; c < 3; ++c)
            weights[b * 3 + c] = out[c];
    }

    volatile double sink = 0.0;
    const double read = ov::bench::bestSeconds(
        5, [&] { sink = ov::bench::readFloor(spectra.data(), spectra.size()); });
    const double gemm = ov::bench::bestSeconds(5, [&] {
        cblas_dgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, static_cast<int>(count), 3, bands,
            1.0, spectra.data(), bands, weights.data(), 3, 0.0, xyz.data(), 3);
        sink = xyz[0];
    });
    const double method4
        = ov::bench::bestSeconds(5, [&] { sink = convertAll(distributed, spectra, xyz, count); });
    const double method1
        = ov::bench::bestSeconds(3, [&] { sink = convertAll(resampled, spectra, xyz, count); });

    // The two products must agree, or the comparison means nothing.
    std::vector<double> product(count * 3);
    cblas_dgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, static_cast<int>(count), 3, bands, 1.0,
        spectra.data(), bands, weights.data(), 3, 0.0, product.data(), 3);
    convertAll(distributed, spectra, xyz, count);
    double largestDifference = 0.0;
    for (std::size_t i = 0; i < product.size(); ++i)
        largestDifference = std::max(largestDifference, std::abs(product[i] - xyz[i]));
    std::printf("largest difference between dgemm and toXYZ: %.3g\n", largestDifference);

    std::printf("%zu spectra of %d bands (%.0f MB)\n", count, bands,
        double(spectra.size() * sizeof(double)) / 1e6);
    std::printf("plain read            %9.4f s\n", read);
    std::printf("cblas_dgemm           %9.4f s  (%.2f x read)\n", gemm, gemm / read);
    std::printf("toXYZ, method 4       %9.4f s  (%.2f x dgemm, %.2f x read)\n", method4,
        method4 / gemm, method4 / read);
    std::printf("toXYZ, method 1 PCHIP %9.4f s  (%.2f x dgemm, %.2f x read)\n", method1,
        method1 / gemm, method1 / read);
    return 0;
}
