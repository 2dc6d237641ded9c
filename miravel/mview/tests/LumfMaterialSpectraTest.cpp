/*
 * Checks how example spectra are simulated from a CPU decoder. A recording decoder is passed to
 * simulateExampleSpectra, which evaluates it once per sample at a pseudo-random texture position
 * and one of the instrument's geometries and stores each answer as a row. The tests then compare
 * the rows with the recorded calls, so they cover order, positions and directions without a real
 * material.
 */
#include <miravel/mview/LumfMaterialSpectra.h>

#include <miravel/decode/CPUDecoder.h>

#include <ov/measurement/devices/Altair9xDeviceDescription.h>

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace MIRAVEL::mview {
namespace {

/// Records every evaluation and answers 1000 j + k for call j, channel k.
class RecordingCpuDecoder final : public decode::CPUDecoder {
public:
    // Directions and position are copied, since the pointers need not outlive the call. For alpha
    // and record only their presence is kept.
    struct Call {
        std::array<float, 3> light;
        std::array<float, 3> view;
        std::array<float, 2> uv;
        bool alphaGiven;
        bool recordGiven;
    };

    explicit RecordingCpuDecoder(int channels)
        : m_channels(channels)
    {
    }
    void evaluateBrdf(float* values, float* alpha, const float* light, const float* view,
        const float* uv, const float* record) const override
    {
        // The call is recorded after its values are written, so calls.size() is still its own
        // index: call 2, channel 3 gives 2003. Channel counts below 1000 keep the calls apart.
        for (int k = 0; k < m_channels; ++k)
            values[k] = 1000.0f * float(calls.size()) + float(k);
        calls.push_back({ { light[0], light[1], light[2] }, { view[0], view[1], view[2] },
            { uv[0], uv[1] }, alpha != nullptr, record != nullptr });
    }
    bool supportsRepresentationNode(const lumf::LumfRepresentationNode*) const override
    {
        return false;
    }

    // Mutable because evaluateBrdf is const. Appending is not synchronised, so evaluations must
    // come one after another.
    mutable std::vector<Call> calls;

private:
    // Must match the number of wavelengths, as evaluateBrdf writes this many floats to the
    // caller's buffer.
    int m_channels;
};

TEST(ExampleSpectra, FiftySamplesOfThirtyFiveWavelengths)
{
    const ov::VectorXf& wavelengths = exampleSpectraWavelengths();
    ASSERT_EQ(wavelengths.size(), 35);
    // The grid runs from 380 to 720 in steps of 10.
    for (Eigen::Index k = 0; k < 35; ++k)
        EXPECT_NEAR(wavelengths[k], 380.0f + 10.0f * float(k), 1e-4f);

    const RecordingCpuDecoder decoder(35);
    ov::SpectrumArray spectra;
    ASSERT_TRUE(simulateExampleSpectra(&decoder, wavelengths, spectra, kExampleSpectraCount));
    ASSERT_EQ(spectra.values.rows(), 50);
    ASSERT_EQ(spectra.values.cols(), 35);
    EXPECT_EQ(spectra.wavelengths, wavelengths);
    // First, second and last rows are sampled below; row 49, column 34 must hold 49034, which a
    // float represents exactly.
    ASSERT_EQ(decoder.calls.size(), 50u);
    // Each row holds what its evaluation wrote, in order.
    for (Eigen::Index j : { 0, 1, 49 })
        for (Eigen::Index k : { 0, 34 })
            EXPECT_EQ(spectra.values(j, k), 1000.0f * float(j) + float(k));
    for (const auto& call : decoder.calls) {
        EXPECT_FALSE(call.alphaGiven);
        EXPECT_FALSE(call.recordGiven);
    }
}

// MT19937 seeded with 5489 gives 3499211612, 581869302, 3890346734,
// 3586334585: (u, v) is the second of each pair over 2^32, then the first.
TEST(ExampleSpectra, PositionsAndGeometriesFollowTheSeededGeneratorAndTheInstrument)
{
    const RecordingCpuDecoder decoder(35);
    ov::SpectrumArray spectra;
    ASSERT_TRUE(simulateExampleSpectra(
        &decoder, exampleSpectraWavelengths(), spectra, kExampleSpectraCount));
    const auto& calls = decoder.calls;
    // Worked out: 581869302 / 2^32 = 0.1354770 is u and 3499211612 / 2^32 = 0.8147237 is v, so the
    // first number drawn lands in v.
    EXPECT_NEAR(calls[0].uv[0], 0.1354770f, 1e-7f);
    EXPECT_NEAR(calls[0].uv[1], 0.8147237f, 1e-7f);
    EXPECT_NEAR(calls[1].uv[0], 0.8350086f, 1e-7f);
    EXPECT_NEAR(calls[1].uv[1], 0.9057919f, 1e-7f);

    const ov::measurement::Altair98UnofficialGeometriesDeviceDescription instrument(L"Simulated");
    ASSERT_EQ(instrument.getNumGeometries(), 22u);
    // With 22 geometries the samples wrap around: sample j uses geometry j mod 22, so 22 repeats 0
    // and 23 repeats 1. The inequality further down rules out one geometry being used throughout.
    EXPECT_EQ(calls[22].light, calls[0].light);
    EXPECT_EQ(calls[22].view, calls[0].view);
    EXPECT_EQ(calls[23].light, calls[1].light);
    EXPECT_EQ(calls[23].view, calls[1].view);
    EXPECT_NE(calls[1].view, calls[0].view);
    // Light and view directions point away from the surface.
    EXPECT_GT(calls[0].light[2], 0.0f);
    EXPECT_GT(calls[0].view[2], 0.0f);

    // A second simulation draws the same positions.
    const RecordingCpuDecoder again(35);
    ov::SpectrumArray second;
    // The generator starts from its seed again in each simulation, so positions match exactly and
    // do not depend on earlier runs.
    ASSERT_TRUE(simulateExampleSpectra(&again, exampleSpectraWavelengths(), second, 50));
    for (std::size_t j = 0; j < 50; ++j) {
        EXPECT_EQ(again.calls[j].uv, calls[j].uv);
        EXPECT_EQ(again.calls[j].light, calls[j].light);
        EXPECT_EQ(again.calls[j].view, calls[j].view);
    }
}

TEST(ExampleSpectra, NoDecoderOrNoSamplesLeaveTheSpectraAlone)
{
    // Filled beforehand, so that output left untouched can be told from output that was cleared or
    // resized.
    ov::SpectrumArray spectra;
    spectra.wavelengths = ov::VectorXf::Constant(1, 500.0f);
    spectra.values = ov::RowMajorMatrixXf::Constant(1, 1, 0.25f);
    const RecordingCpuDecoder decoder(35);
    EXPECT_FALSE(simulateExampleSpectra(nullptr, exampleSpectraWavelengths(), spectra, 50));
    EXPECT_FALSE(simulateExampleSpectra(&decoder, exampleSpectraWavelengths(), spectra, 0));
    // A count of 0 is turned down before the decoder is evaluated.
    EXPECT_TRUE(decoder.calls.empty());
    ASSERT_EQ(spectra.values.size(), 1);
    EXPECT_EQ(spectra.values(0, 0), 0.25f);
    EXPECT_FALSE(canComputeExampleSpectra(
        static_cast<lumf::resource::LumfRepresentationItem*>(nullptr), false));
}

} // namespace
} // namespace MIRAVEL::mview
