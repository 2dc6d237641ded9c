/*
 * Turns a lobe resource into textures of Gaussian lobe records, level by level, and optionally
 * into matching integral textures. For each level the lobe texture is read at the output size,
 * clustered where that helps, fitted per texel or per cluster, and then passed to the integral
 * pass. A single cancellation flag is shared by the worker loops of all levels, and a cancelled
 * run ends early with incomplete outputs. packLobeTextures afterwards rearranges both results into
 * one layered texture per level.
 */
#include "FittingLoop.h"
#include "LobeClustering.h"
#include "LobeIntegralPasses.h"

#include <miravel/brdf/BrdfModelInfo.h>
#include <miravel/brdf/LambertBasedBrdfModel.h>
#include <miravel/fitting/GaussianFitDriver.h>
#include <miravel/utils/GuardedParallelFor.h>
#include <miravel/utils/ProgressStepper.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <omp.h>
#include <stdexcept>

namespace MIRAVEL::fitting::gaussian {

namespace {

// Fits above this count go through k-means; exactly 512 texels are still fitted one by one.
constexpr int kmeansTexelLimit = 512;

[[noreturn]] void throwNoLobe()
{
    throw std::runtime_error("Input has no valid lobe resource!");
}

// Holds references, so it must not outlive the level's textures; it is built anew for each level.
struct LevelFit {
    const LobeModelPointer& model;
    const brdf::BrdfModelInfo& info;
    bool fit;
    const utils::Texture<float>& lobes;
    utils::Texture<float>& gaussian;
};

// One fit per texel, rows in parallel; the sum of the texels' errors.
double fitPerTexel(const LevelFit& level, const FittingLoop& context)
{
    const std::uint64_t width = level.lobes.getWidth();
    const std::uint64_t height = level.lobes.getHeight();
    // One slot per thread lets workers add errors without a lock; the slots are summed after the
    // loop.
    std::vector<double> sums(std::size_t(omp_get_max_threads()), 0.0);
    std::atomic<std::int64_t> rowsDone { 0 };
    utils::guardedParallelFor(
        std::int64_t(height), "Gaussian Fitting", 1, [&](std::int64_t y, int thread) {
            // A parallel loop can't be left early, so after cancellation the remaining rows just
            // return at once.
            if (context.cancelled.load())
                return;
            for (std::uint64_t x = 0; x < width; ++x) {
                if (context.cancelled.load())
                    break;
                sums[std::size_t(thread)] += fitGaussianLobesForAngles(level.model,
                    level.gaussian.texel(x, std::uint64_t(y), 0),
                    level.lobes.texel(x, std::uint64_t(y), 0), level.info, level.fit);
            }
            // Rows finish in no fixed order, so progress comes from an atomic count of finished
            // rows and not from y.
            context.report(thread, double(++rowsDone) / double(height));
        });
    double sum = 0.0;
    for (const double s : sums)
        sum += s;
    return sum;
}

// One fit per cluster at its representative texel, copied to every texel of
// the cluster; clusters without texels are skipped.
double fitPerCluster(const LevelFit& level, const LobeClusters& clusters, bool anisotropicPair,
    const FittingLoop& context)
{
    // Holds one texel index per cluster, negative for a cluster without texels.
    const std::vector<std::int64_t> representatives
        = clusterRepresentatives(level.lobes, clusters, anisotropicPair);
    const std::uint64_t width = level.lobes.getWidth();
    const std::int64_t texels = std::int64_t(width * level.lobes.getHeight());
    const std::size_t stride = level.gaussian.getChannels();
    const int* labels = clusters.labels.getData();
    std::vector<double> sums(std::size_t(omp_get_max_threads()), 0.0);
    std::atomic<int> clustersDone { 0 };
    utils::guardedParallelFor(
        clusters.count, "Gaussian Fitting", 1, [&](std::int64_t k, int thread) {
            const std::int64_t representative = representatives[std::size_t(k)];
            if (context.cancelled.load() || representative < 0)
                return;
            // The index is row-major: with a width of 16, texel 37 is x = 5, y = 2.
            const std::uint64_t rx = std::uint64_t(representative) % width;
            const std::uint64_t ry = std::uint64_t(representative) / width;
            float* fitted = level.gaussian.texel(rx, ry, 0);
            const float error = fitGaussianLobesForAngles(
                level.model, fitted, level.lobes.texel(rx, ry, 0), level.info, level.fit);
            // Each cluster scans all labels. A texel has one label, so no two threads write to the
            // same texel.
            for (std::int64_t i = 0; i < texels; ++i) {
                if (labels[i] != int(k))
                    continue;
                // The representative already holds the result, and copying it would make source
                // and destination the same range.
                if (i != representative)
                    std::copy_n(fitted, stride, level.gaussian.getData() + std::size_t(i) * stride);
                // Counts the representative's error once per member, so a cluster of 40 texels
                // with error 0.1 adds 4. That weights clusters by size and lets the caller divide
                // by the texel count, as it does after fitPerTexel.
                sums[std::size_t(thread)] += error;
            }
            context.report(thread, double(++clustersDone) / double(clusters.count));
        });
    double sum = 0.0;
    for (const double s : sums)
        sum += s;
    return sum;
}

// The lobe's size at `level`, raised to the Fresnel texture's where the
// integrals read it.
std::pair<std::uint64_t, std::uint64_t> outputSize(
    const LobeResourceSet& resources, std::uint64_t level, bool integrals)
{
    std::uint64_t width = resources.lobe->getWidth(level);
    std::uint64_t height = resources.lobe->getHeight(level);
    // Each side is raised separately: a 64 by 64 lobe with a 128 by 32 Fresnel texture gives 128
    // by 64.
    if (integrals && resources.fresnel && resources.fresnel->isTexture) {
        width = std::max(width, resources.fresnel->getWidth(level));
        height = std::max(height, resources.fresnel->getHeight(level));
    }
    return { width, height };
}

// The lobe texture of `level` at the output size, one layer deep.
utils::Texture<float> lobeTextureAt(const lumf::resource::Resource& lobe, std::uint64_t level,
    std::pair<std::uint64_t, std::uint64_t> size, const lumf::resource::PhysicalSize& sizeMM)
{
    utils::Texture<float> texture;
    ov::ImageDimensions dims = lobe.getDimensions(level);
    dims.width = size.first;
    dims.height = size.second;
    const utils::Texture<float>* converted
        = lobe.toTexture(&texture, lumf::ImageOrigin(), level, true, dims, sizeMM, nullptr, true);
    if (!converted || converted->getDepth() != 1)
        throwNoLobe();
    // The conversion may hand back a texture other than the local one, whose contents then have to
    // be copied before returning.
    if (converted != &texture)
        texture = *converted;
    return texture;
}

} // namespace

// Returns the mean fitting error of level 0; the errors of other levels are computed but not
// returned. Cancellation also returns 0, so callers can't tell it from a perfect fit by the result
// and must ask their progress listener. Both output vectors are resized to the level count before
// any work, so after a cancelled run they may contain unfilled textures. A missing lobe resource
// throws.
float precomputeLobeTextures(const LobeModelPointer& model, const LobeResourceSet& resources,
    std::vector<utils::Texture<float>>& gaussianOut,
    std::vector<utils::Texture<float>>& integralOut,
    lumf::resource::PhysicalSize& appliedPhysicalSizeMM, const brdf::BrdfModelInfo& info, bool fit,
    const lumf::resource::PhysicalSize& physicalSizeMM, utils::ProgressListener* progress)
{
    if (!resources.lobe)
        throwNoLobe();
    // A physical size applies just to textures; other resources report a default one.
    appliedPhysicalSizeMM
        = resources.lobe->isTexture ? physicalSizeMM : lumf::resource::PhysicalSize {};
    const std::uint64_t levels = resources.lobe->getNumLevels();
    gaussianOut.resize(levels);
    integralOut.resize(levels);
    std::vector<double> meanError(levels, 0.0);
    // Floats for one angle. With 4 parameters, 2 lobes and 3 angles, a texel of the Gaussian
    // texture has 3 * 8 = 24 channels.
    const std::size_t recordFloats
        = std::size_t(info.numGaussParams) * std::size_t(info.numGaussLobes);
    const bool integrals = !info.integralThetaAngles.empty();
    const auto fresnel = info.fresnelVariant.value();
    // The two flags overlap: Schlick1994ColoredNoSeparateF0 sets both. Without a Fresnel variant
    // both are false.
    const bool coloured = info.fresnelVariant.isSet()
        && (fresnel == decode::FresnelVariant::Schlick1994Colored
            || fresnel == decode::FresnelVariant::Schlick1994ColoredNoSeparateF0);
    const bool normalizedFresnel = info.fresnelVariant.isSet()
        && (fresnel == decode::FresnelVariant::Schlick1994Normalized
            || fresnel == decode::FresnelVariant::Schlick1994ColoredNoSeparateF0);
    // True also when no variant is set; Ross2005 is the sole exception.
    const bool separable
        = !(info.variant.isSet() && info.variant.value() == decode::BrdfModelVariant::Ross2005);
    std::atomic<bool> cancelled { false };

    for (std::uint64_t l = 0; l < levels; ++l) {
        utils::ProxyProgress<> levelProgress(
            progress, double(l) / double(levels), double(l + 1) / double(levels));
        const utils::Texture<float> lobes = lobeTextureAt(
            *resources.lobe, l, outputSize(resources, l, integrals), appliedPhysicalSizeMM);
        const bool anisotropicPair = info.anisotropic && lobes.getChannels() == 2;
        const std::uint64_t width = lobes.getWidth();
        const std::uint64_t height = lobes.getHeight();
        utils::Texture<float>& gaussian = gaussianOut[l];
        gaussian.resize({ width, height, 1, info.gaussThetaAngles.size() * recordFloats });

        const std::int64_t texels = std::int64_t(width * height);
        // Without fitting, texels are computed one by one whatever their number.
        const bool kmeans = fit && texels > kmeansTexelLimit;
        const int clusteringSteps = kmeans ? 10 : (integrals ? 1 : 0);
        // Weights the progress by expected work. 480 texels fitted singly count as 10 steps, which
        // with integrals makes 1 + 10 + 5 = 16; a k-means level has 10 steps for clustering and 1
        // for fitting.
        const int fittingSteps = fit && !kmeans ? int(std::max<std::int64_t>(1, texels / 48)) : 1;
        const int integralSteps = integrals ? 5 : 0;
        utils::ProgressStepper stepper(
            levelProgress.listener(), clusteringSteps + fittingSteps + integralSteps);

        // Outside the k-means case the clusters serve the integral pass alone. They stay default
        // when no branch below applies, for example for a single texel with one channel.
        LobeClusters clusters;
        if (clusteringSteps > 0) {
            levelProgress.log(L"\t\tClustering\r");
            if (kmeans) {
                const auto clusteringProgress = stepper.subProgress(clusteringSteps);
                clusters = clusterByKMeans(lobes, clusteringProgress.get());
            } else if (lobes.getChannels() == 1 && texels >= 2) {
                clusters = clusterByWidthHistogram(lobes);
            } else if (anisotropicPair) {
                clusters = meanCluster(lobes);
            }
            // Advances by the full share even if no clustering branch ran, so that the later steps
            // keep their place in the progress range.
            stepper.advanceBy(clusteringSteps);
            if (levelProgress.wasCanceled())
                return 0.0f;
        }

        levelProgress.log(
            fit ? L"\t\tFitting Gaussian lobes\r" : L"\t\tComputing Gaussian lobes\r");
        const auto fittingListener = stepper.subProgress(fittingSteps);
        utils::Progress fittingProgress(fittingListener.get());
        const FittingLoop context { fittingProgress, cancelled };
        const LevelFit level { model, info, fit, lobes, gaussian };
        const double sum = kmeans ? fitPerCluster(level, clusters, anisotropicPair, context)
                                  : fitPerTexel(level, context);
        // Both fitting routes return a sum over texels, so the same division gives a mean for
        // either.
        meanError[l] = texels > 0 ? sum / double(texels) : 0.0;
        stepper.advanceBy(fittingSteps);
        // Tests the workers' flag and the listener, so a cancelled fit isn't followed by integrals
        // built for nothing.
        if (cancelled.load() || levelProgress.wasCanceled())
            return 0.0f;

        if (integrals) {
            levelProgress.log(L"\t\tComputing BRDF integrals\r");
            const auto integralListener = stepper.subProgress(integralSteps);
            utils::Progress integralProgress(integralListener.get());
            // Passes the level's own lobe texture on, so the integrals see the same size and
            // values as the fit.
            const LobeIntegralInputs inputs { lobes, anisotropicPair, resources, l,
                appliedPhysicalSizeMM, model->getNumFresnelParameters(), coloured,
                normalizedFresnel, separable, info.integralThetaAngles };
            precomputeLobeIntegrals(
                inputs, clusters, integralOut[l], FittingLoop { integralProgress, cancelled });
            stepper.advanceBy(integralSteps);
            if (cancelled.load() || levelProgress.wasCanceled())
                return 0.0f;
        }
        if (progress)
            progress->setProgress(double(std::min(levels, l + 1)) / double(levels));
    }
    // A resource without levels has no level 0 to report.
    return levels > 0 ? float(meanError[0]) : 0.0f;
}

// Needs an entry in outputs and integralOut for each Gaussian level; at() throws when one is
// missing. Each integral texture must match its Gaussian texture in width and height, since both
// are read at the same x and y.
void packLobeTextures(std::vector<utils::Texture<float>>& outputs,
    const std::vector<float>& fitAngles, int numGaussLobes, int numGaussParams,
    const std::vector<utils::Texture<float>>& gaussianOut,
    const std::vector<utils::Texture<float>>& integralOut)
{
    const std::size_t params = std::size_t(numGaussParams);
    const std::size_t gaussianLayers = fitAngles.size() * std::size_t(numGaussLobes);
    for (std::size_t d = 0; d < gaussianOut.size(); ++d) {
        const utils::Texture<float>& gaussian = gaussianOut.at(d);
        const utils::Texture<float>& integral = integralOut.at(d);
        utils::Texture<float>& packed = outputs.at(d);
        const std::uint64_t width = gaussian.getWidth();
        const std::uint64_t height = gaussian.getHeight();
        // The channel count is split into groups of params values, so params must not be 0. With 6
        // Gaussian layers and 8 integral channels at 4 parameters, 2 layers are added and the
        // integrals occupy layers 6 and 7.
        const std::size_t integralLayers = integral.getChannels() / params;
        packed.resize({ width, height, gaussianLayers + integralLayers, params });
        for (std::uint64_t y = 0; y < height; ++y)
            for (std::uint64_t x = 0; x < width; ++x) {
                // Moves the k-th group of channels to layer k, so the order of records within a
                // texel becomes the order of layers.
                for (std::size_t k = 0; k < gaussianLayers; ++k)
                    std::copy_n(
                        gaussian.texel(x, y, 0) + k * params, params, packed.texel(x, y, k));
                for (std::size_t k = 0; k < integralLayers; ++k)
                    std::copy_n(integral.texel(x, y, 0) + k * params, params,
                        packed.texel(x, y, gaussianLayers + k));
            }
    }
}

} // namespace MIRAVEL::fitting::gaussian
