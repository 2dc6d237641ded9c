/*
 * Checks the state a decoder carries before and after initialize, through the CPU and the texture
 * interface alike, and the test for a trichromatic target color space. A test makes a mock, feeds
 * it sizes, a color spec and an origin, then reads the values back through the getters. Refusals
 * are checked on two sides: by the false return, and by the log lines that a capture collects
 * while it is alive.
 */
#include "DecoderTestSupport.h"
#include "LumfLogCapture.h"

#include <lumf/resource/ColorSpec.h>

#include <ov/color/EigenTypes.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using lumf::ImageOrigin;
using lumf::resource::ColorSpec;
using MIRAVEL::decode::ColorSpecPtr;
using MIRAVEL::decode::test::MockCpuDecoder;
using MIRAVEL::decode::test::MockTextureDecoder;

namespace {

// Samples start at 400 and step by 10, so spectral(31) ends at 400 + 10 * 30 = 700. One wavelength
// becomes one channel, which lets a test pick the channel count it expects.
ColorSpecPtr spectral(int count)
{
    ov::VectorXf wavelengths(count);
    for (int i = 0; i < count; ++i)
        wavelengths[i] = 400.0f + 10.0f * float(i);
    return ColorSpec::makeSpectral(wavelengths, "spectral");
}

base::logging::Channel decodeChannel()
{
    return base::logging::Channel(base::logging::Channel::decode);
}

} // namespace

TEST(DecoderBase, NewDecodersReportTheDefaultsThroughBothInterfaces)
{
    const MockCpuDecoder cpu;
    const MockTextureDecoder texture;
    const MIRAVEL::decode::CPUDecoderInterface& cpuInterface = cpu;
    const MIRAVEL::decode::TextureDecoderInterface& textureInterface = texture;
    // The two mocks have different types, so each address is cast to the shared base; without the
    // casts the braced list would have no single element type to deduce.
    for (const MIRAVEL::decode::DecoderBase* base :
        { static_cast<const MIRAVEL::decode::DecoderBase*>(&cpu),
            static_cast<const MIRAVEL::decode::DecoderBase*>(&texture) })
        EXPECT_EQ(base->getChannelCount(), 3u);
    EXPECT_EQ(cpuInterface.getWidthPixel(), 0);
    EXPECT_EQ(cpuInterface.getHeightPixel(), 0);
    EXPECT_EQ(cpuInterface.getWidthMM(), 0.0f);
    EXPECT_EQ(cpuInterface.getHeightMM(), 0.0f);
    EXPECT_FALSE(cpuInterface.getTextureOrigin().isSet());
    EXPECT_FALSE(cpuInterface.getTargetColorSpec());
    EXPECT_EQ(textureInterface.getWidthPixel(), 0);
    EXPECT_EQ(textureInterface.getHeightMM(), 0.0f);
    EXPECT_FALSE(textureInterface.getTextureOrigin().isSet());
    EXPECT_FALSE(textureInterface.getTargetColorSpec());
    EXPECT_EQ(textureInterface.getShaderTarget(), 0);
}

TEST(DecoderBase, InitializeTakesSizesChannelsTargetAndOrigin)
{
    struct Case {
        const char* title;
        ColorSpecPtr spec;
        ImageOrigin origin;
        std::uint64_t channels;
    } cases[] = {
        { "sRGB, TOP_LEFT", ColorSpec::sRGB_E(), ImageOrigin(ImageOrigin::TOP_LEFT), 3 },
        { "XYZ, BOTTOM_LEFT", ColorSpec::XYZ_E(), ImageOrigin(ImageOrigin::BOTTOM_LEFT), 3 },
        { "31 wavelengths", spectral(31), ImageOrigin(ImageOrigin::TOP_LEFT), 31 },
    };
    for (const Case& c : cases) {
        // A fresh decoder per case, so no value can be left over from the previous one.
        MockCpuDecoder decoder;
        const std::int32_t sizePixel[2] = { -1, 7 };
        const float sizeMM[2] = { 12.5f, -3.0f };
        ASSERT_TRUE(decoder.initialize(sizePixel, sizeMM, c.spec, c.origin)) << c.title;
        // Sizes are stored as they come, widened with their sign.
        EXPECT_EQ(decoder.getWidthPixel(), -1) << c.title;
        EXPECT_EQ(decoder.getHeightPixel(), 7) << c.title;
        EXPECT_EQ(decoder.getWidthMM(), 12.5f) << c.title;
        EXPECT_EQ(decoder.getHeightMM(), -3.0f) << c.title;
        EXPECT_EQ(decoder.getChannelCount(), c.channels) << c.title;
        EXPECT_EQ(decoder.getTargetColorSpec(), c.spec) << c.title;
        EXPECT_EQ(decoder.getTextureOrigin(), c.origin) << c.title;
    }
}

TEST(DecoderBase, InitializeRefusesAnOriginOutsideTheTwoAndKeepsItsValues)
{
    for (const ImageOrigin& origin : { ImageOrigin(), ImageOrigin(std::wstring(L"MIDDLE")) }) {
        MockTextureDecoder decoder;
        // A first, valid setup gives the decoder sRGB, three channels, BOTTOM_LEFT and zero sizes.
        // The refused call below differs in all of these, for example with five channels and 4 by
        // 5 pixels, so a partial write would show.
        ASSERT_TRUE(decoder.setUp(ColorSpec::sRGB_E(), ImageOrigin(ImageOrigin::BOTTOM_LEFT)));
        const std::int32_t sizePixel[2] = { 4, 5 };
        const float sizeMM[2] = { 6.0f, 7.0f };
        std::vector<std::wstring> lines;
        {
            // The lines have to be copied out while the capture lives, hence the inner block; the
            // checks after it run with the capture already gone.
            const LumfLogCapture capture(decodeChannel());
            EXPECT_FALSE(decoder.initialize(sizePixel, sizeMM, spectral(5), origin));
            lines = capture.lines();
        }
        EXPECT_EQ(
            lines, std::vector<std::wstring> { L"Invalid value for texture origin argument" });
        EXPECT_EQ(decoder.getWidthPixel(), 0);
        EXPECT_EQ(decoder.getWidthMM(), 0.0f);
        EXPECT_EQ(decoder.getChannelCount(), 3u);
        EXPECT_EQ(decoder.getTargetColorSpec(), ColorSpec::sRGB_E());
        EXPECT_EQ(decoder.getTextureOrigin(), ImageOrigin(ImageOrigin::BOTTOM_LEFT));
    }
}

TEST(DecoderBase, OnlyNonSpectralThreeChannelTargetsAreTrichromatic)
{
    EXPECT_TRUE(MIRAVEL::decode::requireTrichromaticTargetSpec(ColorSpec::sRGB_E().get()));
    EXPECT_TRUE(MIRAVEL::decode::requireTrichromaticTargetSpec(ColorSpec::XYZ_E().get()));
    // Three channels alone are not enough: spectral(3) is refused for being spectral. A null spec
    // is refused with the same message as the others.
    for (const ColorSpecPtr& refused : { spectral(3), spectral(31), ColorSpecPtr() }) {
        std::vector<std::wstring> lines;
        {
            // The global logger carries no channel.
            const LumfLogCapture capture { base::logging::Channel() };
            EXPECT_FALSE(MIRAVEL::decode::requireTrichromaticTargetSpec(refused.get()));
            lines = capture.lines();
        }
        EXPECT_EQ(lines,
            std::vector<std::wstring> {
                L"Only trichromatic target color space supported in this decoder" });
    }
}
