/*
 * Runs the lobe fitting from a small synthetic resource to its output textures, then tests the
 * clustering and the packing on their own. The driver first checks for a lobe, then either writes
 * default lobes or fits them, one by one up to 512 texels and by cluster above that. Its return
 * value is the fit error, which is also 0 when nothing was fitted. So the tests look at the
 * textures too: channel 1 of a texel, the scale, tells a default, a fitted and an untouched texel
 * apart.
 */
#include "../src/LobeClustering.h"
#include "LobeTestSupport.h"

#include <miravel/brdf/BrdfModelInfo.h>
#include <miravel/brdf/GGXBrdfModels.h>
#include <miravel/fitting/GaussianFitDriver.h>

#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <stdexcept>

// The fitting driver over a lobe resource: fit or default records, per
// texel or per k-means cluster, cancellation, failures of the fits, and the
// packing of the textures.

namespace MIRAVEL::fitting::gaussian {
namespace {

using Textures = std::vector<utils::Texture<float>>;
using lumf::resource::PhysicalSize;

using test::isotropicGGX;
using test::sqrt2;

// A one-channel lobe texture of `count` texels in one row, widths rising.
lumf::resource::ResourceConstPtr lobeRow(std::uint64_t count)
{
    auto resource = boost::make_shared<lumf::resource::Resource>();
    auto levels = boost::make_shared<lumf::resource::LevelList>(1);
    levels->front().resize({ count, 1, 1, 1 });
    // Widths rise from 0.1 to just below 0.6 and are all different, so separate fits can be told
    // from copied ones. Four texels get 0.1, 0.225, 0.35 and 0.475.
    for (std::uint64_t i = 0; i < count; ++i)
        levels->front().getData()[i] = 0.1f + 0.5f * float(i) / float(count);
    resource->addComponent(levels, {}, {});
    resource->isTexture = true;
    return resource;
}

brdf::BrdfModelInfo isotropicDescription()
{
    brdf::BrdfModelInfo info;
    info.numGaussLobes = 1;
    // One lobe with two parameters gives the two channels per texel that the tests read.
    info.numGaussParams = 2;
    info.gaussThetaAngles = { 0.3f };
    return info;
}

float run(const LobeModelPointer& model, const LobeResourceSet& resources, Textures& gaussian,
    bool fit, utils::ProgressListener* progress = nullptr)
{
    // The integral textures and the applied size are dropped. A test that needs them calls the
    // driver directly.
    Textures integral;
    PhysicalSize applied;
    return precomputeLobeTextures(model, resources, gaussian, integral, applied,
        isotropicDescription(), fit, { 10.0, 20.0 }, progress);
}

TEST(GaussianFitDriver, RefusesAMissingLobe)
{
    Textures gaussian;
    try {
        run(isotropicGGX(), {}, gaussian, true);
        FAIL();
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Input has no valid lobe resource!");
    }
}

// A lobe resource without mip levels has no level 0 whose error it could
// report.
TEST(GaussianFitDriver, LobeWithoutLevelsGivesZero)
{
    // Starts with two textures, so the empty result shows that the driver clears its output even
    // when it has nothing to do.
    Textures gaussian(2);
    LobeResourceSet resources;
    resources.lobe = boost::make_shared<lumf::resource::Resource>();
    EXPECT_EQ(run(isotropicGGX(), resources, gaussian, true), 0.0f);
    EXPECT_TRUE(gaussian.empty());
}

TEST(GaussianFitDriver, WithoutFittingEveryTexelGetsTheDefaultLobe)
{
    Textures gaussian;
    LobeResourceSet resources;
    // Above the k-means size: without fitting nothing is clustered.
    resources.lobe = lobeRow(600);
    // Calls the driver directly because the applied size is checked here.
    Textures integral;
    PhysicalSize applied;
    EXPECT_EQ(precomputeLobeTextures(isotropicGGX(), resources, gaussian, integral, applied,
                  isotropicDescription(), false, { 10.0, 20.0 }, nullptr),
        0.0f);
    EXPECT_EQ(applied.width, 10.0);
    ASSERT_EQ(gaussian.size(), 1u);
    ASSERT_EQ(gaussian[0].getChannels(), 2u);
    for (std::uint64_t x = 0; x < 600; ++x) {
        // Exact comparison is right because these are the fixed default values, written without
        // any optimisation.
        EXPECT_EQ(gaussian[0](x, 0, 0, 0), sqrt2);
        EXPECT_EQ(gaussian[0](x, 0, 0, 1), 1.0f);
    }
}

std::set<float> distinctScales(const utils::Texture<float>& gaussian)
{
    std::set<float> scales;
    for (std::uint64_t x = 0; x < gaussian.getWidth(); ++x)
        scales.insert(gaussian(x, 0, 0, 1));
    return scales;
}

// 512 texels are fitted one by one; from 513 on one representative per
// cluster of the 16 k-means clusters is fitted and copied.
TEST(GaussianFitDriver, LargeTexturesFitPerCluster)
{
    for (const std::uint64_t texels : { 512u, 513u }) {
        Textures gaussian;
        LobeResourceSet resources;
        resources.lobe = lobeRow(texels);
        const float error = run(isotropicGGX(), resources, gaussian, true);
        EXPECT_GT(error, 0.0f);
        const auto scales = distinctScales(gaussian[0]);
        // Sixteen clusters can yield at most 16 scales, so more than 16 proves that the 512 texels
        // were fitted separately. For 513 the count may be below 16, since two clusters can end up
        // with equal scales.
        if (texels == 512)
            EXPECT_GT(scales.size(), 16u);
        else
            EXPECT_LE(scales.size(), 16u);
    }
}

// Reports a cancellation from the first question on and keeps the logged texts, which show how far
// the driver came. The using declaration keeps the base class overloads of setActionText visible,
// which the override would otherwise hide.
class CancellingListener : public utils::ProgressListener {
public:
    using utils::ProgressListener::setActionText;
    void setProgress(double) override { }
    void setActionText(const std::wstring&) override { }
    void log(const std::wstring& text) override { lines.push_back(text); }
    bool wasCanceled() override { return true; }
    utils::ThreadCount getThreadCount() override { return { 1, 0 }; }
    std::vector<std::wstring> lines;
};

TEST(GaussianFitDriver, CancellingWhileClusteringStopsBeforeAnyFit)
{
    Textures gaussian;
    LobeResourceSet resources;
    // More than 512 texels are needed here, otherwise the clustering step would not be entered.
    resources.lobe = lobeRow(600);
    CancellingListener listener;
    EXPECT_EQ(run(isotropicGGX(), resources, gaussian, true, &listener), 0.0f);
    EXPECT_EQ(listener.lines, (std::vector<std::wstring> { L"\t\tClustering\r" }));
    // The texture is already allocated but holds only zeros. A scale of 0 means that neither a fit
    // nor the default lobe, whose scale is 1, was written.
    EXPECT_TRUE(distinctScales(gaussian[0]) == std::set<float> { 0.0f });
}

// Fails inside the fit, when the driver asks for the lobe width. The thrown type is a parameter,
// so one model covers exceptions with and without a message.
template <typename Thrown>
class ThrowingModel final : public brdf::GGXBrdfModelSmithFSchlick<float, 1, 0> {
public:
    float getLobeWidthAt(const float*) const override { throw Thrown {}; }
};

// Not derived from std::exception, so only a catch-all handler can stop it.
struct NotStandard { };
struct StandardX : std::runtime_error {
    StandardX()
        : std::runtime_error("x")
    {
    }
};

TEST(GaussianFitDriver, FailedFitsEndInOneError)
{
    LobeResourceSet resources;
    // Four texels stay below the cluster limit, so the exception comes from the fits of single
    // texels.
    resources.lobe = lobeRow(4);
    const struct {
        LobeModelPointer model;
        const char* message;
    } cases[] = { { std::make_shared<ThrowingModel<StandardX>>(), "Gaussian Fitting: x" },
        { std::make_shared<ThrowingModel<NotStandard>>(),
            "Gaussian Fitting: Unreconized exception type" } };
    for (const auto& c : cases) {
        Textures gaussian;
        try {
            run(c.model, resources, gaussian, true);
            FAIL() << c.message;
        } catch (const std::runtime_error& error) {
            // rfind from position 0 tests for a prefix, so the driver may append text to the
            // message. Both thrown types must arrive as std::runtime_error.
            EXPECT_EQ(std::string(error.what()).rfind(c.message, 0), 0u) << error.what();
        }
    }
}

// A cluster that no texel carries has no representative to fit.
TEST(LobeClustering, EmptyClusterHasNoRepresentative)
{
    utils::Texture<float> lobes(ov::ImageDimensions { 3, 1, 1, 1 });
    lobes.getData()[0] = 0.2f;
    lobes.getData()[1] = 0.25f;
    lobes.getData()[2] = 0.6f;
    LobeClusters clusters;
    clusters.labels.resize({ 3, 1, 1, 1 });
    clusters.labels.getData()[0] = 0;
    clusters.labels.getData()[1] = 0;
    clusters.labels.getData()[2] = 2;
    // The representative is the texel nearest to the centroid among those with that label. In
    // cluster 0, 0.25 is 0.01 away from 0.24 and 0.2 is 0.04 away, so texel 1 wins. Cluster 1 has
    // no texel and gives -1, although 0.25 lies within 0.15 of its centroid.
    clusters.centroids = { 0.24f, 0.4f, 0.6f };
    clusters.count = 3;
    clusters.valid = true;
    EXPECT_EQ(
        clusterRepresentatives(lobes, clusters, false), (std::vector<std::int64_t> { 1, -1, 2 }));
}

// All widths 0 give one bin, not floor(NaN) bins.
TEST(LobeClustering, HistogramOfZeroWidthsIsOneBin)
{
    utils::Texture<float> lobes(ov::ImageDimensions { 4, 1, 1, 1 });
    // The new texture is all zeros, so there is no largest width to scale the bins by. The result
    // is marked as not valid, and callers have to test that before they use labels or count.
    EXPECT_FALSE(clusterByWidthHistogram(lobes).valid);
    lobes.getData()[3] = 0.5f;
    const LobeClusters clusters = clusterByWidthHistogram(lobes);
    EXPECT_TRUE(clusters.valid);
    // Labels run from the widest lobe down: the width 0.5 gets 0 and the zero widths get the last
    // one, 16, which makes 17 labels.
    EXPECT_EQ(clusters.count, 17);
    EXPECT_EQ(clusters.labels.getData()[0], 16);
    EXPECT_EQ(clusters.labels.getData()[3], 0);
}

TEST(PackLobeTextures, PacksWholeGroupsOfChannels)
{
    Textures gaussian(1), integral(2), outputs(2);
    gaussian[0].resize({ 1, 1, 1, 8 });
    integral[0].resize({ 1, 1, 1, 6 });
    for (int c = 0; c < 8; ++c)
        gaussian[0](0, 0, 0, std::uint64_t(c)) = float(c);
    for (int c = 0; c < 6; ++c)
        integral[0](0, 0, 0, std::uint64_t(c)) = float(10 + c);
    // Layers hold four channels. The 8 Gaussian channels fill layers 0 and 1, and the 6 integral
    // channels give one full layer with 10 to 13. The remaining 14 and 15 are left out.
    packLobeTextures(outputs, { 0.1f, 0.2f }, 1, 4, gaussian, integral);
    const auto& packed = outputs[0];
    // Two Gaussian layers and one whole group of integral channels.
    ASSERT_EQ(packed.getDepth(), 3u);
    ASSERT_EQ(packed.getChannels(), 4u);
    EXPECT_EQ(packed(0, 0, 1, 0), 4.0f);
    EXPECT_EQ(packed(0, 0, 2, 0), 10.0f);
    EXPECT_EQ(packed(0, 0, 2, 3), 13.0f);

    // Without integral data only the Gaussian layers remain, and the reused output shrinks from
    // depth 3 to 2.
    integral[0] = utils::Texture<float>();
    packLobeTextures(outputs, { 0.1f, 0.2f }, 1, 4, gaussian, integral);
    EXPECT_EQ(outputs[0].getDepth(), 2u);
    // The caller has to size the list of outputs beforehand: packing does not extend it but
    // throws.
    Textures tooFew;
    EXPECT_THROW(
        packLobeTextures(tooFew, { 0.1f, 0.2f }, 1, 4, gaussian, integral), std::out_of_range);
}

} // namespace
} // namespace MIRAVEL::fitting::gaussian
