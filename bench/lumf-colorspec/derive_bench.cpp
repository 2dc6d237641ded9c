// SpectralReconstructionSpec::derive for a CIE 1931 / D65 reflectance
// projection without example spectra (the basis over the colour target on
// the responses' wavelengths, and the direct transform to XYZ on the 2 nm
// grid), against the same two Wiener estimates written directly in Eigen:
// one JacobiSVD and the dense products each, on inputs prepared beforehand.
// Both sides start from prepared inputs: derive keeps the resampled colour
// target and colour-matching functions of a grid in its caches, so a peer
// that resampled them on every run would do work ours no longer does. The
// two sides run in turns, best of several. Prints milliseconds and the
// ratio ours / peer. Run a release build by hand; this is not a test.

#include "BenchTiming.h"

#include <lumf/resource/CanonicalSpectralProjectionSpec.h>
#include <lumf/resource/SpectralReconstructionSpec.h>
#include <lumf/resource/SpectralSolver.h>

#include <ov/color/CIEData.h>
#include <ov/color/SpectrumResampler.h>
#include <ov/color/Wavelengths.h>

#include <boost/make_shared.hpp>

#include <Eigen/SVD>

#include <cstdio>

namespace {

using lumf::resource::MatrixXdR;

constexpr int repetitions = 20;
volatile double g_sink = 0;

// X = G·Aᵀ·M⁺ with G = BᵀB and M = A·G·Aᵀ, both through A·Bᵀ (G itself is
// never needed), the pseudo-inverse truncated as the solver does; returns
// Xᵀ (channels × wavelengths).
MatrixXdR wiener(const MatrixXdR& a, const MatrixXdR& training)
{
    const Eigen::MatrixXd projected = a * training.transpose();
    const Eigen::MatrixXd m = projected * projected.transpose();
    const Eigen::JacobiSVD<Eigen::MatrixXd> svd(m, Eigen::ComputeFullU | Eigen::ComputeFullV);
    const Eigen::VectorXd& sigma = svd.singularValues();
    Eigen::VectorXd inverted = Eigen::VectorXd::Zero(sigma.size());
    const double threshold = static_cast<double>(m.rows()) * 1e-9 * sigma[0];
    for (Eigen::Index i = 0; i < sigma.size(); ++i)
        if (sigma[i] > threshold)
            inverted[i] = 1.0 / sigma[i];
    const Eigen::MatrixXd pseudoInverse
        = svd.matrixV() * inverted.asDiagonal() * svd.matrixU().transpose();
    return (pseudoInverse.transpose() * projected) * training;
}

struct PeerInputs {
    MatrixXdR integration; // n × 3, normalised
    MatrixXdR trainingOnResponses; // 24 × n
    MatrixXdR responsesOnGrid; // 3 × 176
    MatrixXdR trainingOnGrid; // 24 × 176
    MatrixXdR xyzOnGrid; // 3 × 176
};

PeerInputs prepare(const lumf::resource::CanonicalSpectralProjectionSpec& canonical)
{
    const ov::VectorXf basisGrid
        = ov::getRegularWavelengths(380.0f, 730.0f, ov::WavelengthInterval(5.0f));
    const ov::VectorXf fitGrid
        = ov::getRegularWavelengths(380.0f, 730.0f, ov::WavelengthInterval(2.0f));
    const ov::SpectrumArray responses = ov::resampled(canonical.weightedResponses, basisGrid);
    PeerInputs inputs;
    inputs.integration = canonical.normalizeIntegrationMatrix(
        ov::rectangularIntegrationMatrix(responses, false).cast<double>());
    inputs.trainingOnResponses = lumf::resource::getTrainingReflectances(basisGrid);
    inputs.responsesOnGrid
        = ov::resampled(canonical.weightedResponses, fitGrid).values.cast<double>();
    inputs.trainingOnGrid = lumf::resource::getTrainingReflectances(fitGrid);
    inputs.xyzOnGrid = lumf::resource::getNormalizedCIEXYZ_1931(fitGrid);
    return inputs;
}

void peer(const PeerInputs& in)
{
    MatrixXdR basis = wiener(in.integration.transpose(), in.trainingOnResponses);
    basis *= 3.0 / (basis * in.integration).sum();
    const MatrixXdR toXYZ
        = (in.xyzOnGrid * wiener(in.responsesOnGrid, in.trainingOnGrid).transpose()).transpose();
    g_sink = basis(0, 0) + toXYZ(0, 0) * (0.333333 / toXYZ.mean());
}

} // namespace

int main()
{
    using namespace lumf::resource;
    const auto d65 = boost::make_shared<const CanonicalSpectralProjectionSpec>(
        CIEObserver(CIEObserver::CIE1931_2Degree), std::vector<float> {}, ov::SpectrumArray {},
        TristimulusMethod(TristimulusMethod::Default), Illuminant(Illuminant::D65), ov::Spectrum {},
        ov::VectorXf {});
    const PeerInputs inputs = prepare(*d65);

    const auto [ours, direct] = ov::bench::bestOfAlternating(
        repetitions,
        [&] {
            const auto reconstruction = SpectralReconstructionSpec::derive(d65, {}, 1);
            g_sink = reconstruction->basisSpectra.values(0, 0);
        },
        [&] { peer(inputs); });
    std::printf("derive (D65, basis + XYZ transform): ours %.3f ms (target < 5 ms)\n", 1e3 * ours);
    std::printf("  vs Eigen on prepared inputs     peer %8.3f ms  ratio %6.2f  (target <= 1.5)\n",
        1e3 * direct, ours / direct);
    return 0;
}
