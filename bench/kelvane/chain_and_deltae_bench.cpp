// Times Kelvane's translation chain and CIEDE2000 against Little CMS and
// reports the ratios:
//  - sRGB (0 to 255) to CIELAB D50 through a ColorTranslationChain (Bradford
//    adaptation), against cmsDoTransform on doubles with cmsFLAGS_NOOPTIMIZE;
//  - CIEDE2000 of colour pairs, against cmsCIE2000DeltaE.
//
// Usage: kelvane-chain-bench [colours]   (default 10000000)

#include <BenchTiming.h>

#include <kelvane/Core/Common/ColorDifference/DeltaE.h>
#include <kelvane/Core/Common/ColorTransform/ColorSpaceStruct.h>
#include <kelvane/Core/Common/ColorTransform/ColorTranslationChain.h>
#include <kelvane/Core/Common/ColorTransform/DescriptorPresets.h>

#include <lcms2.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

// Colours handled in one pass over the buffers. The same 65536 colours are reused every round, so
// each three-channel array of doubles stays at about 1.6 MB however large the requested total is.
constexpr std::size_t batch = 1 << 16;

} // namespace

int main(int argc, char** argv)
{
    const std::size_t total = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 10000000;
    // Rounds up to whole batches: the default 10000000 gives 153 rounds, which is 10027008
    // colours.
    const std::size_t rounds = (total + batch - 1) / batch;

    std::mt19937 random(7);
    std::uniform_real_distribution<double> byte(0.0, 255.0);
    std::vector<double> rgb255(batch * 3);
    // The same colours on a second scale: the chain reads 0 to 255, while TYPE_RGB_DBL expects 0
    // to 1. Scaling here keeps the division out of both timings.
    std::vector<double> rgbUnit(batch * 3);
    for (std::size_t i = 0; i < rgb255.size(); ++i) {
        rgb255[i] = byte(random);
        rgbUnit[i] = rgb255[i] / 255.0;
    }
    std::vector<double> lab(batch * 3);

    // --- sRGB to Lab ------------------------------------------------------------
    kelvane::ColorSpaceStruct srgb;
    kelvane::initSRGBDescriptor(srgb);
    kelvane::ColorSpaceStruct labD50;
    kelvane::initLabDescriptor(labD50);
    kelvane::ColorTranslationChain chain;
    // 2 selects the Bradford adaptation, needed because sRGB is defined for a D65 white and the
    // destination is D50.
    chain.m_adaptationMethod = 2;
    chain.setSource(srgb);
    // A non-zero result means there is no usable chain, so the program stops before timing
    // anything.
    if (chain.setDestination(labD50) != 0) {
        std::fprintf(stderr, "the chain could not be built\n");
        return 1;
    }
    // The chain is called once per colour, whereas Little CMS below gets a whole batch per call,
    // so the chain's call overhead is part of its time. Each round overwrites lab.
    const double kelvaneChain = ov::bench::bestSeconds(3, [&] {
        for (std::size_t r = 0; r < rounds; ++r)
            for (std::size_t i = 0; i < batch; ++i)
                chain.apply(rgb255.data() + i * 3, lab.data() + i * 3);
    });

    cmsHPROFILE srgbProfile = cmsCreate_sRGBProfile();
    cmsHPROFILE labProfile = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM transform = cmsCreateTransform(srgbProfile, TYPE_RGB_DBL, labProfile,
        TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOOPTIMIZE);
    const double littleCms = ov::bench::bestSeconds(3, [&] {
        for (std::size_t r = 0; r < rounds; ++r)
            cmsDoTransform(
                transform, rgbUnit.data(), lab.data(), static_cast<cmsUInt32Number>(batch));
    });
    cmsDeleteTransform(transform);
    cmsCloseProfile(labProfile);
    cmsCloseProfile(srgbProfile);

    // --- CIEDE2000 --------------------------------------------------------------
    std::uniform_real_distribution<double> lightness(0.0, 100.0);
    std::uniform_real_distribution<double> axis(-100.0, 100.0);
    // Pair i is made of elements 2i and 2i + 1, hence twice the batch size.
    std::vector<cmsCIELab> pairs(batch * 2);
    for (cmsCIELab& c : pairs)
        c = { lightness(random), axis(random), axis(random) };
    const kelvane::cCIEDE2000 formula(1.0, 1.0, 1.0);
    // Both formulas add their results here and the sum is printed at the end, so the compiler
    // cannot drop the timed calls.
    double sink = 0.0;
    // Passing the address of L hands over all three coordinates, because cmsCIELab stores L, a and
    // b as consecutive doubles.
    const double kelvaneDeltaE = ov::bench::bestSeconds(3, [&] {
        for (std::size_t r = 0; r < rounds; ++r)
            for (std::size_t i = 0; i < batch; ++i)
                sink += formula.colorDifference(&pairs[2 * i].L, &pairs[2 * i + 1].L);
    });
    const double littleCmsDeltaE = ov::bench::bestSeconds(3, [&] {
        for (std::size_t r = 0; r < rounds; ++r)
            for (std::size_t i = 0; i < batch; ++i)
                sink += cmsCIE2000DeltaE(&pairs[2 * i], &pairs[2 * i + 1], 1.0, 1.0, 1.0);
    });

    // The number of colours really processed per run, after rounding up to whole batches.
    const double count = static_cast<double>(rounds * batch);
    std::printf("colours: %.0f\n", count);
    // Kelvane's time is the numerator, so a ratio above 1 means that Kelvane is slower.
    std::printf("sRGB to Lab D50: Kelvane chain %.3f s, Little CMS %.3f s, ratio %.2f\n",
        kelvaneChain, littleCms, kelvaneChain / littleCms);
    std::printf("CIEDE2000 pairs: Kelvane %.3f s, Little CMS %.3f s, ratio %.2f\n", kelvaneDeltaE,
        littleCmsDeltaE, kelvaneDeltaE / littleCmsDeltaE);
    std::printf("(checksum %g)\n", sink);
    return 0;
}
