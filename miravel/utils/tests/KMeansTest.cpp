/*
 * Tests kmeans, kmeansRun and the random helpers on small synthetic textures. The random tests
 * replay std::mt19937 next to the helpers and so pin down how many outputs a draw uses. The
 * clustering tests check labels against centres, repeatability, and the sampling path, where a
 * large texture is clustered on a reduced set of texels and then labelled at full size unless
 * canceled. The last two check that refused arguments leave labels and centres as they were.
 */
#include <miravel/utils/KMeans.h>
#include <miravel/utils/UtilsError.h>

#include "numeric/RandomDraw.h"

#include <gtest/gtest.h>

#include <omp.h>

#include <stdexcept>

using namespace MIRAVEL::utils;

namespace {

/// Listener that can cancel from the start and records the last fraction.
class LastFractionListener : public ProgressListener {
public:
    explicit LastFractionListener(bool cancel)
        : m_cancel(cancel)
    {
    }
    void log(const std::wstring&) override { }
    // The answer is fixed at construction, so with true the first query already cancels.
    bool wasCanceled() override { return m_cancel; }
    void setProgress(double fraction) override { last = fraction; }
    using ov::ProgressListener::setActionText;
    void setActionText(const std::wstring&) override { }
    ThreadCount getThreadCount() override { return { 1, 0 }; }
    // Stays at -1, which is no valid fraction, until progress is reported.
    double last = -1;

private:
    bool m_cancel;
};

/// One channel; the left half 0, the right half 1.
Texture<double> halves(std::uint64_t width, std::uint64_t height)
{
    Texture<double> texture(width, height, 1, 1);
    for (std::uint64_t y = 0; y < height; ++y)
        for (std::uint64_t x = 0; x < width; ++x)
            texture(x, y, 0, 0) = x < width / 2 ? 0.0 : 1.0;
    return texture;
}

/// Restores the team size after a test changed it.
struct ThreadCountScope {
    explicit ThreadCountScope(int threads)
        : previous(omp_get_max_threads())
    {
        // The initialiser has saved the old size by now, and the destructor puts it back even when
        // an ASSERT leaves the test early.
        omp_set_num_threads(threads);
    }
    ~ThreadCountScope() { omp_set_num_threads(previous); }
    int previous;
};

} // namespace

TEST(KMeans, DrawsFollowTheRejectionRuleOverThe32BitOutputs)
{
    std::mt19937 reference(5489u), engine(5489u);
    // 3 * 2^30 does not divide 2^32 - 1 evenly: outputs at or above 3 * 2^30 are redrawn.
    const std::uint64_t n = 3ull << 30;
    for (int i = 0; i < 200; ++i) {
        // About one output in four lies in the redrawn range, so 200 draws exercise the loop. The
        // number of outputs consumed must match too, or the later draws would drift apart.
        std::uint64_t r = reference();
        while (r >= n)
            r = reference();
        ASSERT_EQ(MIRAVEL::utils::detail::drawBelow(engine, n), r % n);
    }
    // Above 2^32 two outputs make one value.
    std::mt19937 wideReference(5489u), wideEngine(5489u);
    // The first output becomes the high word, so the order matters: the value is first * 2^32 +
    // second, then reduced modulo big.
    const std::uint64_t first = wideReference(), second = wideReference();
    const std::uint64_t big = (1ull << 40) + 7;
    EXPECT_EQ(MIRAVEL::utils::detail::drawBelow(wideEngine, big), ((first << 32) + second) % big);

    std::mt19937 shuffleEngine(5489u), drawEngine(5489u);
    std::vector<int> list { 0, 1, 2, 3, 4, 5 }, expected = list;
    // Replays the expected shuffle: position i, counted upwards from 1, is swapped with a position
    // drawn from 0 to i, one draw per step.
    for (std::size_t i = 1; i < expected.size(); ++i)
        std::swap(expected[i], expected[MIRAVEL::utils::detail::drawBelow(drawEngine, i + 1)]);
    MIRAVEL::utils::detail::shuffleInPlace(list, shuffleEngine);
    EXPECT_EQ(list, expected);
}

TEST(KMeans, SplitsTwoValuesExactly)
{
    const Texture<double> features = halves(8, 8);
    Texture<int> labels;
    std::vector<double> centres;
    const double error = kmeans(features, labels, centres, 2, 128, 4, 65536, nullptr);
    ASSERT_EQ(centres.size(), 2u);
    // Which cluster gets which number is not fixed, so the centres are compared as minimum and
    // maximum.
    EXPECT_EQ(std::min(centres[0], centres[1]), 0.0);
    EXPECT_EQ(std::max(centres[0], centres[1]), 1.0);
    EXPECT_EQ(error, 0.0);
    ASSERT_EQ(labels.getWidth(), 8u);
    for (std::uint64_t y = 0; y < 8; ++y)
        for (std::uint64_t x = 0; x < 8; ++x)
            EXPECT_EQ(centres[std::size_t(labels(x, y, 0, 0))], features(x, y, 0, 0));

    // More clusters than values: duplicate centres win nothing and are dropped.
    kmeans(features, labels, centres, 4, 128, 1, 65536, nullptr);
    EXPECT_LE(centres.size(), 2u);
}

TEST(KMeans, RepeatedCallsGiveTheSameResult)
{
    Texture<float> features(24, 20, 1, 3);
    for (std::uint64_t i = 0; i < features.getElementCount(); ++i)
        features.getData()[i] = float((i * 7919) % 101) / 101.0f;
    auto run = [&] {
        Texture<int> labels;
        std::vector<float> centres;
        const float error = kmeans(features, labels, centres, 5, 50, 3, 65536, nullptr);
        return std::make_tuple(
            std::vector<int>(labels.getData(), labels.getData() + labels.getElementCount()),
            centres, error);
    };
    ThreadCountScope oneThread(1);
    const auto first = run();
    EXPECT_EQ(run(), first);
    omp_set_num_threads(4);
    // Centres and error are left out here: with another team size, floats may be added in another
    // order and round differently.
    EXPECT_EQ(std::get<0>(run()), std::get<0>(first)); // labels do not depend on the team
}

TEST(KMeans, SampledTexturesAreRelabelledAtFullSize)
{
    Texture<double> features(512, 512, 1, 2);
    for (std::uint64_t y = 0; y < 512; ++y)
        for (std::uint64_t x = 0; x < 512; ++x) {
            features(x, y, 0, 0) = x < 256 ? 0.0 : 10.0;
            features(x, y, 0, 1) = 1.0;
        }
    Texture<int> labels;
    std::vector<double> centres;
    // 512 * 512 = 262144 texels exceed the limit of 65536, so clustering runs on a sample and the
    // full texture is labelled afterwards.
    kmeans(features, labels, centres, 2, 10, 1, 65536, nullptr);
    EXPECT_EQ(labels.getWidth(), 512u);
    EXPECT_EQ(labels.getHeight(), 512u);
    EXPECT_EQ(labels.getChannels(), 2u);
    ASSERT_EQ(centres.size(), 4u);
    // Centres lie one after the other with two channels each, so cluster c starts at index 2 * c.
    // The second channel is 1 throughout and cannot influence the split.
    EXPECT_EQ(centres[std::size_t(labels(0, 0, 0, 0)) * 2], 0.0);
    EXPECT_EQ(centres[std::size_t(labels(511, 511, 0, 0)) * 2], 10.0);

    // Below 2 k d samples nothing is sampled: one label channel at full size.
    kmeans(features, labels, centres, 2, 10, 1, 7, nullptr);
    EXPECT_EQ(labels.getWidth(), 512u);
    // The limit 7 lies below 2 * 2 * 2 = 8, hence the direct path, which leaves one label channel
    // where the sampled one left two.
    EXPECT_EQ(labels.getChannels(), 1u);
}

TEST(KMeans, CancellationKeepsTheWorkingSetLabels)
{
    Texture<double> features(64, 64, 1, 1);
    for (std::uint64_t i = 0; i < features.getElementCount(); ++i)
        features.getData()[i] = double(i % 5);
    LastFractionListener listener(true);
    Texture<int> labels;
    std::vector<double> centres;
    kmeans(features, labels, centres, 3, 100, 4, 1024, &listener);
    // 64 * 64 = 4096 texels exceed the limit of 1024, which gives a sample of 32 x 32.
    EXPECT_EQ(labels.getWidth(), 32u); // the sample, not relabelled
    EXPECT_EQ(labels.getChannels(), 1u);
    EXPECT_EQ(centres.size(), 3u); // not reordered or trimmed
}

TEST(KMeans, DepthTwoThrowsBeforeTouchingTheOutputs)
{
    Texture<float> features(4, 4, 2, 1);
    // The size and values differ from what a 4 x 4 input would give, so a write to the outputs
    // shows up.
    Texture<int> labels(3, 3, 1, 1);
    labels(1, 1, 0, 0) = 42;
    std::vector<float> centres { 7.0f };
    try {
        kmeans(features, labels, centres, 2, 10, 1, 100, nullptr);
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "kmeans does not support 3D textures yet");
    }
    EXPECT_EQ(labels.getWidth(), 3u);
    EXPECT_EQ(labels(1, 1, 0, 0), 42);
    EXPECT_EQ(centres, std::vector<float> { 7.0f });
}

TEST(KMeans, ArgumentsOutsideItsLimitsAreRefusedBeforeTouchingTheOutputs)
{
    Texture<float> features(4, 4, 1, 2);
    const struct Case {
        const char* name;
        Texture<float> features;
        int k;
        std::size_t iterations;
        const char* message;
    } cases[] = {
        { "k = 0", features, 0, 10, "kmeans needs at least one cluster" },
        { "k = -1", features, -1, 10, "kmeans needs at least one cluster" },
        { "no iterations", features, 2, 0, "kmeans needs at least one iteration" },
        { "empty texture", Texture<float>(), 2, 10, "kmeans needs at least one texel" },
        { "no columns", Texture<float>(0, 4, 1, 2), 2, 10, "kmeans needs at least one texel" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Texture<int> labels(3, 3, 1, 1);
        labels(1, 1, 0, 0) = 42;
        std::vector<float> centres { 7.0f };
        try {
            kmeans(c.features, labels, centres, c.k, c.iterations, 2, 100, nullptr);
            ADD_FAILURE() << "no exception";
        } catch (const UtilsErrorOf<std::invalid_argument>& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
        EXPECT_EQ(labels.getWidth(), 3u);
        EXPECT_EQ(labels(1, 1, 0, 0), 42);
        EXPECT_EQ(centres, std::vector<float> { 7.0f });
    }
    Texture<double> points(4, 4, 1, 1);
    Texture<int> labels;
    std::vector<double> centres;
    std::mt19937 engine;
    // kmeansRun also refuses zero clusters, zero iterations and an empty texture when called
    // directly, without going through kmeans.
    EXPECT_THROW(kmeansRun(points, labels, centres, 0, 10, engine, nullptr), UtilsError);
    EXPECT_THROW(kmeansRun(points, labels, centres, 1, 0, engine, nullptr), UtilsError);
    EXPECT_THROW(kmeansRun(Texture<double>(), labels, centres, 1, 10, engine, nullptr),
        std::invalid_argument);
}
