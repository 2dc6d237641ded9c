/*
 * Tests how a handle takes ownership of a decoder, gives it a BRDF sampler where one is needed,
 * and passes requests on to it. Constructing the handle already does the sampler work, so the
 * first tests build one around a fake decoder and then inspect what the fake recorded. The later
 * tests cover forwarding, the search for a decoder that reads a file, and the progress reported on
 * the way.
 */
#include "FakeDecoders.h"
#include "RecordingListener.h"

#include <miravel/legacy/DecoderHandle.h>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace MIRAVEL::legacy::btfdecode;
using MIRAVEL::legacy::test::FakeBtfDecoder;
using MIRAVEL::legacy::test::FakeCarPaintDecoder;
using MIRAVEL::legacy::test::FakeSvbrdfDecoder;
using MIRAVEL::legacy::test::RecordingListener;
using MIRAVEL::utils::FactorizedBRDFSampler;

namespace {

// Hands back the raw pointer along with the handle so that a test can look at the fake's records.
// The handle owns the decoder, so the pointer is valid only as long as the handle lives.
template <typename Decoder> std::unique_ptr<DecoderHandle> handleFor(Decoder*& decoder)
{
    auto owned = std::make_unique<Decoder>();
    decoder = owned.get();
    return std::make_unique<DecoderHandle>(std::move(owned));
}

void expectResolution(const FactorizedBRDFSampler& sampler, std::array<int, 4> expected)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(sampler.resolution[i], expected[std::size_t(i)]) << "resolution " << i;
}

} // namespace

TEST(DecoderHandle, SvbrdfDecodersGetNoSampler)
{
    FakeSvbrdfDecoder* decoder = nullptr;
    const auto handle = handleFor(decoder);
    EXPECT_TRUE(handle->isSvbrdf());
    // Neither a sampler nor a single evaluation: the constructor leaves this kind of decoder
    // untouched.
    EXPECT_EQ(decoder->sampler(), nullptr);
    EXPECT_EQ(decoder->evaluations, 0u);
}

TEST(DecoderHandle, KeepsTheSamplerADecoderAlreadyHolds)
{
    auto owned = std::make_unique<FakeBtfDecoder>();
    const auto stored = std::make_shared<FactorizedBRDFSampler>();
    owned->metadata.brdfSampler = stored;
    FakeBtfDecoder* decoder = owned.get();
    DecoderHandle handle(std::move(owned));
    EXPECT_FALSE(handle.isSvbrdf());
    // Compares pointers, so a rebuilt sampler with equal contents would fail too.
    EXPECT_EQ(decoder->sampler(), stored);
    EXPECT_EQ(decoder->evaluations, 0u);
}

TEST(DecoderHandle, CarPaintGetsASamplerFromItsOwnTableAtRankSix)
{
    FakeCarPaintDecoder* decoder = nullptr;
    const auto handle = handleFor(decoder);

    ASSERT_EQ(decoder->requests.size(), 1u);
    // View resolution 16 x 16 and half-vector resolution 128 x 16, with the flag recorded as 1.
    // The table therefore has 128 * 16 = 2048 rows and 16 * 16 = 256 columns, and since the
    // decoder fills it itself, evaluate is not called.
    EXPECT_EQ(decoder->requests[0], (std::array { 16, 16, 128, 16, 1 }));
    EXPECT_EQ(decoder->tableShape, (std::array<std::uint64_t, 2> { 2048, 256 }));
    EXPECT_EQ(decoder->evaluations, 0u);
    const auto sampler = decoder->sampler();
    ASSERT_NE(sampler, nullptr);
    expectResolution(*sampler, { 16, 16, 128, 16 });
    EXPECT_EQ(sampler->componentCount, 6u);
    EXPECT_EQ(sampler->weights.size(), 6u);
}

TEST(DecoderHandle, OtherDecodersGetASamplerFromTheirAverageTableAtRankFour)
{
    FakeBtfDecoder* decoder = nullptr;
    const auto handle = handleFor(decoder);

    // Half-vector cells of 32 x 16 against 16 x 16 view cells, 128 positions;
    // lights below the horizon need no evaluation.
    EXPECT_GT(decoder->evaluations, 0u);
    // The upper bound is 128 positions * 512 half-vector cells * 256 view cells = 16,777,216. A
    // pair of cells is either skipped or evaluated at all 128 positions, which is why the count
    // divides by 128.
    EXPECT_LE(decoder->evaluations, 128u * 512u * 256u);
    EXPECT_EQ(decoder->evaluations % 128u, 0u);
    EXPECT_FALSE(decoder->lastFast);
    const auto sampler = decoder->sampler();
    ASSERT_NE(sampler, nullptr);
    expectResolution(*sampler, { 16, 16, 32, 16 });
    EXPECT_EQ(sampler->componentCount, 4u);
    EXPECT_EQ(sampler->thetaDensities.size(), 4u);
}

TEST(DecoderHandle, ForwardsRequestsToTheDecoder)
{
    FakeSvbrdfDecoder* decoder = nullptr;
    const auto handle = handleFor(decoder);

    // Light and view differ, so exchanging them would show. The handle takes the light first, the
    // decoder the view.
    const float light[3] = { 0.0f, 0.6f, 0.8f };
    const float view[3] = { 0.6f, 0.0f, 0.8f };
    const float texCoord[2] = { 0.25f, 0.5f };
    float colour[3] = {};
    float alpha = 0.0f;
    handle->evaluate(colour, &alpha, light, view, texCoord);
    // The decoder takes the view first, then the light, and is not asked for
    // its fast mode.
    EXPECT_EQ(decoder->lastView, (std::array { 0.6f, 0.0f, 0.8f }));
    EXPECT_EQ(decoder->lastLight, (std::array { 0.0f, 0.6f, 0.8f }));
    EXPECT_EQ(decoder->lastPosition, (std::array { 0.25f, 0.5f }));
    EXPECT_FALSE(decoder->lastFast);
    EXPECT_EQ(colour[1], 0.5f);
    EXPECT_EQ(alpha, 0.75f);

    EXPECT_EQ(handle->widthMM(), 12.5f);
    EXPECT_EQ(handle->heightMM(), 7.25f);
    EXPECT_EQ(handle->numTextures(1), 3);
    DecodedTexture texture;
    UniformMap uniforms;
    handle->buildTextures(2, 1, texture, uniforms);
    EXPECT_EQ(texture.name, "texture2/1");
    handle->setUniforms(uniforms, 1);
    EXPECT_EQ(std::get<int>(uniforms.at("i_index")), 2);
    EXPECT_EQ(std::get<float>(uniforms.at("f_backEnd")), 1.0f);
    EXPECT_EQ(handle->shaderCode(1), "// back end 1");
    EXPECT_EQ(&handle->decoder(), decoder);
}

TEST(DecoderHandle, OpenKeepsTheFirstDecoderThatReadsTheFile)
{
    std::vector<std::string> made;
    int destroyed = 0;
    // Counts destructions through a reference. `destroyed` is declared before the handle and so
    // outlives it, which matters because the accepted decoder increments the counter when the
    // handle goes away at the end of the test.
    struct Counted final : FakeSvbrdfDecoder {
        explicit Counted(int& destroyedCount)
            : counter(destroyedCount)
        {
        }
        ~Counted() override { ++counter; }
        int& counter;
    };
    auto candidate = [&](std::string name, bool loads) -> DecoderConstructor {
        // The name and the flag are captured by value, since they are parameters of the outer
        // lambda and gone by the time open calls the constructor.
        return [&made, &destroyed, name, loads] {
            made.push_back(name);
            auto decoder = std::make_unique<Counted>(destroyed);
            decoder->loads = loads;
            return decoder;
        };
    };
    RecordingListener listener;
    const auto handle = DecoderHandle::open(L"/data/sample.btf", 0, &listener,
        { candidate("first", false), candidate("second", true), candidate("third", true) });

    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(made, (std::vector<std::string> { "first", "second" }));
    // Only the refused first decoder is gone at this point. The second lives in the handle, and
    // the third was never made.
    EXPECT_EQ(destroyed, 1);
    auto& decoder = dynamic_cast<FakeSvbrdfDecoder&>(handle->decoder());
    EXPECT_EQ(decoder.loadedPath, L"/data/sample.btf");
    EXPECT_EQ(decoder.loadOptions, 0u);
    // Each decoder reported completion; loading covers [0, 0.9] of the listener.
    EXPECT_EQ(listener.progress, (std::vector<double> { 0.9, 0.9 }));
}

TEST(DecoderHandle, OpenWithoutAReaderReturnsNullAndCompletesTheProgress)
{
    const DecoderConstructor refusing = [] {
        auto decoder = std::make_unique<FakeBtfDecoder>();
        decoder->loads = false;
        return decoder;
    };
    RecordingListener listener;
    EXPECT_EQ(DecoderHandle::open(L"x.btf", 0, &listener, { refusing, refusing }), nullptr);
    // Each refusing decoder still reports its own completion, which arrives as 0.9, and open adds
    // the final 1.0 once the candidates run out. The next call shows that a null listener is
    // accepted.
    EXPECT_EQ(listener.progress, (std::vector<double> { 0.9, 0.9, 1.0 }));
    EXPECT_EQ(DecoderHandle::open(L"x.btf", 0, nullptr, { refusing }), nullptr);

    // Without a list of constructors the default ones are tried. None reads this path or reports
    // progress for it, so only the closing 1.0 arrives.
    RecordingListener unread;
    EXPECT_EQ(DecoderHandle::open(L"x.btf", 0, &unread), nullptr);
    EXPECT_EQ(unread.progress, (std::vector<double> { 1.0 }));
}

TEST(DecoderHandle, RefusesANullDecoder)
{
    // The try block lets the message be checked as well as the exception type, which EXPECT_THROW
    // alone would not do.
    try {
        DecoderHandle handle(nullptr);
        ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "DecoderHandle needs a decoder");
    }
}
