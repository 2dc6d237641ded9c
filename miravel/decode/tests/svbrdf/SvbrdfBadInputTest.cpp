/*
 * Feeds the decoder creation with damaged input: representations that name unknown or missing
 * models, parameters of the wrong shape, and a material file cut to four lengths. Unusable models
 * must give a null decoder, while misshaped parameters must still evaluate. For a cut file a null
 * node, a null decoder, an exception derived from std::exception or finite values are all
 * accepted.
 */
#include "DecoderTestSupport.h"
#include "LumfLogCapture.h"
#include "SvbrdfFixtureFile.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using MIRAVEL::decode::test::evaluationLight;
using MIRAVEL::decode::test::evaluationView;
using MIRAVEL::decode::test::SvbrdfFixtureFile;

namespace {

const float offCentreUv[2] = { 0.4f, 0.6f };

using SvbrdfBadInput = SvbrdfFixtureFile;

TEST_F(SvbrdfBadInput, UnknownVariantsAndMissingModelsGiveNoDecoder)
{
    LumfLogCapture log(base::logging::Channel(base::logging::Channel::decode));
    EXPECT_FALSE(decoder("bad", 0)) << "an unknown Fresnel variant";
    EXPECT_FALSE(decoder("bad", 1)) << "no specular model";
}

TEST_F(SvbrdfBadInput, MisShapedParametersEvaluateWithDefaults)
{
    const auto loaded = decoder("bad", 2);
    ASSERT_TRUE(loaded);
    float values[3] = { -1, -1, -1 };
    loaded->evaluateBrdf(values, nullptr, evaluationLight, evaluationView, offCentreUv, nullptr);
    // The array starts at -1, so the lower bound also catches a channel that was never written.
    for (const float v : values)
        EXPECT_TRUE(std::isfinite(v) && v >= 0.0f) << v;
}

/// Every prefix length of the file that a reader might meet: none may crash;
/// a decoder, when one is made, evaluates to finite values.
TEST(SvbrdfTruncatedFile, GivesNoDecoderOrAnErrorNeverACrash)
{
    std::ifstream in(SVBRDF_FIXTURE, std::ios::binary);
    const std::vector<char> bytes(
        (std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A fixture that could not be opened reads as zero bytes, and the loop would then try nothing
    // but empty files.
    ASSERT_GT(bytes.size(), 1000u);
    char path[] = "/tmp/svbrdf-truncated-XXXXXX";
    // mkstemp replaces the X characters in place, hence the writable array, and returns an open
    // descriptor. Just the unique name is needed, so the descriptor is closed and the stream below
    // reopens the file by its path.
    const int descriptor = mkstemp(path);
    ASSERT_GE(descriptor, 0);
    close(descriptor);
    for (const double fraction : { 0.1, 0.5, 0.9, 0.99 }) {
        {
            // The inner scope ends the stream's life, which flushes and closes the file before
            // LumfFile opens it. Truncation drops the bytes of the previous round.
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            // The length is rounded down: a file of 2001 bytes at 0.5 is cut to 1000.
            out.write(bytes.data(), std::streamsize(double(bytes.size()) * fraction));
        }
        try {
            lumf::LumfFile file(path, false, true, false);
            auto* materials = file.getMaterialsNode(false);
            auto* material = materials
                ? dynamic_cast<lumf::LumfMaterialNode*>(materials->getChild("plain"))
                : nullptr;
            auto* node = material ? lumf::getRepresentation(*material, 0) : nullptr;
            // The cut may have taken the node tables as well, so a missing node is an accepted
            // outcome and the next length is tried.
            if (!node)
                continue;
            const auto loaded
                = MIRAVEL::decode::createCpuDecoder(node, lumf::resource::ColorSpec::sRGB_E(),
                    lumf::ImageOrigin(lumf::ImageOrigin::TOP_LEFT), nullptr);
            if (!loaded)
                continue;
            float values[3] = {};
            loaded->evaluateBrdf(
                values, nullptr, evaluationLight, evaluationView, offCentreUv, nullptr);
            for (const float v : values)
                EXPECT_TRUE(std::isfinite(v)) << fraction;
        } catch (const std::exception&) {
            // A clear error is what a damaged file may give.
        }
    }
    std::remove(path);
}

} // namespace
