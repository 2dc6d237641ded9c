/*
 * Checks which operand a layered representation evaluates at a given u, and that broken operand
 * lists give no decoder. The fixture opens the material "layers" at a chosen index. The first test
 * compares its values with those of the decoders for "plain" and "coated", and the later ones
 * expect a null decoder and look for the reason in the captured log.
 */
#include "DecoderTestSupport.h"
#include "LumfLogCapture.h"
#include "SvbrdfFixtureFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using MIRAVEL::decode::test::evaluationLight;
using MIRAVEL::decode::test::evaluationView;
using MIRAVEL::decode::test::SvbrdfFixtureFile;

namespace {

std::vector<float> evaluate(const MIRAVEL::decode::CPUDecoderInterface& decoder, float u)
{
    // No BRDF value is negative, so -1 marks a channel that the decoder left unwritten.
    std::vector<float> values(3, -1.0f);
    const float uv[2] = { u, 0.375f };
    decoder.evaluateBrdf(values.data(), nullptr, evaluationLight, evaluationView, uv, nullptr);
    return values;
}

bool mentions(const std::vector<std::wstring>& lines, const std::wstring& text)
{
    // A substring is enough, so a line may carry more text around the searched words.
    return std::any_of(lines.begin(), lines.end(),
        [&](const std::wstring& line) { return line.find(text) != std::wstring::npos; });
}

using LayeredCpuDecoder = SvbrdfFixtureFile;

TEST_F(LayeredCpuDecoder, StripesOfUChooseTheOperand)
{
    const auto layered = decoder("layers", 0);
    ASSERT_TRUE(layered);
    const auto plain = decoder("plain");
    const auto coated = decoder("coated");
    ASSERT_TRUE(plain && coated);
    // With equal operands the comparisons below would hold whichever one was chosen.
    ASSERT_NE(evaluate(*plain, 0.25f), evaluate(*coated, 0.25f)) << "operands tell apart";
    // The expected stripes are half a unit wide and mirror about u = 0. A fraction of |u| below
    // one half picks "plain", so 1.25 and -0.25 do, while -0.75 picks "coated". Wrapping with
    // floor would turn -0.75 into 0.25 and pick "plain" instead.
    const std::pair<float, const MIRAVEL::decode::CPUDecoderInterface*> cases[]
        = { { 0.25f, plain.get() }, { 0.75f, coated.get() }, { 1.25f, plain.get() },
              { -0.75f, coated.get() }, { -0.25f, plain.get() } };
    for (const auto& [u, operand] : cases)
        EXPECT_EQ(evaluate(*layered, u), evaluate(*operand, u)) << "u = " << u;
    EXPECT_FLOAT_EQ(layered->getWidthMM(), 8.0f) << "the mean of the operands";
}

TEST_F(LayeredCpuDecoder, SelfReferencesFailInsteadOfRecursing)
{
    // 1 names itself; 2 and 3 name each other.
    for (const std::size_t index : { 1u, 2u, 3u }) {
        // Built anew for each index, so a message logged for one index cannot satisfy the check of
        // the next.
        LumfLogCapture log(base::logging::Channel(base::logging::Channel::decode));
        EXPECT_FALSE(decoder("layers", index)) << index;
        EXPECT_TRUE(mentions(log.lines(), L"could not be created")) << index;
    }
}

TEST_F(LayeredCpuDecoder, OperandsMustBeLookups)
{
    LumfLogCapture noOperands(base::logging::Channel(base::logging::Channel::decode));
    EXPECT_FALSE(decoder("layers", 4));
    EXPECT_TRUE(mentions(noOperands.lines(), L"has no operands"));
}

TEST_F(LayeredCpuDecoder, ADirectRepresentationOperandIsNamedByItsIndex)
{
    LumfLogCapture log(base::logging::Channel(base::logging::Channel::decode));
    EXPECT_FALSE(decoder("layers", 5));
    EXPECT_TRUE(mentions(log.lines(),
        L"Corrupt Lumf structure: decoder for referenced representation 0 could not be created"));
}

} // namespace
