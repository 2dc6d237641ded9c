/*
 * Builds representation items in memory and loads them straight into SvbrdfCPU and
 * TransmissiveLayeredCPU, without a material file. The same coat over the same SVBRDF is loaded
 * through both decoders, and their values must agree. The remaining tests cover a refused item
 * class and a decoder that was never loaded. A decoder has to be given its item by
 * createFromRepresentationItem before it evaluates anything but zeros.
 */
#include "DecoderTestSupport.h"
#include "LumfLogCapture.h"
#include "SvbrdfTestItems.h"

#include <miravel/decode/DecoderCreation.h>
#include <miravel/decode/SvbrdfDecoders.h>

#include <lumf/resource/ColorSpec.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using MIRAVEL::brdf::test::clearCoatFilter;
using MIRAVEL::brdf::test::current;
using MIRAVEL::brdf::test::svbrdfItem;
using MIRAVEL::decode::SvbrdfCPU;
using MIRAVEL::decode::TransmissiveLayeredCPU;
using MIRAVEL::decode::test::evaluationLight;
using MIRAVEL::decode::test::evaluationView;
using MIRAVEL::decode::test::topLeft;
using ItemType = lumf::resource::RepresentationItemType;

namespace {

const float centreUv[2] = { 0.5f, 0.5f };

std::vector<float> evaluateItem(const MIRAVEL::decode::CPUDecoderInterface& decoder)
{
    // Filled with -1, so a channel that was not written differs from a real value or a zero.
    std::vector<float> values(3, -1.0f);
    decoder.evaluateBrdf(
        values.data(), nullptr, evaluationLight, evaluationView, centreUv, nullptr);
    return values;
}

/// A clear-coat filter of index `ior` over an SVBRDF, as a transmissive
/// layered representation.
std::unique_ptr<lumf::resource::LumfRepresentationItem> coatedItem(
    float ior, const wchar_t* representationClass = L"TransmissiveLayered")
{
    auto coated = clearCoatFilter(L"RefractiveDirac");
    // The class decides which decoder takes the tree: "SVBRDF" for SvbrdfCPU,
    // "TransmissiveLayered" for TransmissiveLayeredCPU. The tree itself is the same for both.
    coated->setRepresentationClass(lumf::RepresentationClass(representationClass));
    coated->setResourceItem(lumf::ClearCoatIOR,
        std::make_unique<lumf::resource::LumfResourceItem>(std::vector<float> { ior },
            lumf::RepresentationParameterType(RepresentationParameterTypeBase::IOR)));
    // The SVBRDF becomes the child of the filter, which places it under the coat.
    coated->addSubItem(svbrdfItem(L"SVBRDF"));
    return coated;
}

TEST(SvbrdfCpuDecoderFromItems, PlainAndCoatedModelsEvaluate)
{
    auto item = svbrdfItem(L"SVBRDF");
    SvbrdfCPU plain;
    ASSERT_TRUE(plain.createFromRepresentationItem(
        item.get(), lumf::resource::ColorSpec::sRGB_E(), topLeft, nullptr));
    EXPECT_FALSE(plain.hasClearcoat());
    const auto bare = evaluateItem(plain);

    // A coat of index 1 passes everything. One of 1.5 bends the directions:
    // the layered path gives what the SVBRDF's own clear-coat filter gives.
    for (const float ior : { 1.0f, 1.5f }) {
        // The same tree under the class "SVBRDF" serves as the reference. It is built separately
        // from the layered item below, so neither decoder works on the other's item.
        auto filtered = coatedItem(ior, L"SVBRDF");
        SvbrdfCPU reference;
        ASSERT_TRUE(reference.createFromRepresentationItem(
            filtered.get(), lumf::resource::ColorSpec::sRGB_E(), topLeft, nullptr));
        auto coated = coatedItem(ior);
        TransmissiveLayeredCPU layered;
        ASSERT_TRUE(layered.createFromRepresentationItem(
            coated.get(), lumf::resource::ColorSpec::sRGB_E(), topLeft, nullptr))
            << ior;
        EXPECT_TRUE(layered.hasClearcoat());
        const auto values = evaluateItem(layered);
        for (int c = 0; c < 3; ++c) {
            // At index 1 the coat neither reflects nor bends, so the uncoated values are expected.
            // At 1.5 the reference decoder supplies them.
            const float expected
                = ior == 1.0f ? bare[std::size_t(c)] : evaluateItem(reference)[std::size_t(c)];
            EXPECT_NEAR(values[std::size_t(c)], expected, 1e-6f) << ior << ", channel " << c;
            // Shows that the coat of index 1.5 really changes the result; otherwise the agreement
            // above could come from two decoders that both ignore it.
            if (ior != 1.0f) {
                EXPECT_GT(std::abs(values[std::size_t(c)] - bare[std::size_t(c)]), 1e-3f);
            }
        }
        float mirror[3] = {};
        float reflected[3] = {};
        const float up[3] = { 0.0f, 0.0f, 1.0f };
        layered.evaluateClearcoatReflection(mirror, up, reflected, centreUv, nullptr);
        // At normal incidence the reflectance is ((n - 1) / (n + 1))². For n = 1.5 that is (0.5 /
        // 2.5)² = 0.04, and for n = 1 it is 0.
        EXPECT_NEAR(mirror[0], ior == 1.0f ? 0.0f : 0.04f, 1e-6f);
    }
}

TEST(SvbrdfCpuDecoderFromItems, ItemsOfAnotherClassAreRefusedWithTheirClassAndVersion)
{
    LumfLogCapture log(base::logging::Channel(base::logging::Channel::decode));
    auto item = svbrdfItem(L"");
    SvbrdfCPU decoder;
    EXPECT_FALSE(decoder.createFromRepresentationItem(
        item.get(), lumf::resource::ColorSpec::sRGB_E(), topLeft, nullptr));
    const auto lines = log.lines();
    // std::find compares whole lines, so the wording, the class and the version must all match
    // exactly.
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                  L"Unsupported representation (class , version 1.9.0)!"),
        lines.end());

    // The opposite mismatch: a plain SVBRDF tree has no layering for the layered decoder to take.
    auto plain = svbrdfItem(L"SVBRDF");
    TransmissiveLayeredCPU layered;
    EXPECT_FALSE(layered.createFromRepresentationItem(
        plain.get(), lumf::resource::ColorSpec::sRGB_E(), topLeft, nullptr));
}

TEST(SvbrdfCpuDecoderFromItems, AnUnloadedDecoderGivesZerosWithAlphaOne)
{
    // Default-constructed and never given an item. Evaluating it must still write its outputs,
    // black and fully opaque, in place of the -1 put there beforehand.
    const SvbrdfCPU decoder;
    std::vector<float> values(3, -1.0f);
    float alpha = -1.0f;
    decoder.evaluateBrdf(values.data(), &alpha, evaluationLight, evaluationView, centreUv, nullptr);
    EXPECT_EQ(values, std::vector<float>(3, 0.0f));
    EXPECT_EQ(alpha, 1.0f);
    EXPECT_EQ(decoder.getParameterRecordSize(), 0u);
}

} // namespace
