#include "CInterface/CentroidTable.h"
#include "CInterface/ConversionCache.h"
#include "CInterface/ExportGuard.h"

#include <kelvane/Core/Common/ColorTransform/ColorSpaceCodes.h>
#include <kelvane/KelvaneC.h>

#include <map>
#include <vector>

using namespace kelvane;
using kelvane::cinterface::cachedChain;
using kelvane::cinterface::typedDescriptor;

namespace {

/// Where R, G and B sit in a 4-byte pixel.
struct ByteOrder {
    int red;
    int green;
    int blue;
};
constexpr ByteOrder kARGB { 1, 2, 3 };
constexpr ByteOrder kBGRA { 2, 1, 0 };

/// The samples named by one centroid.
struct Bin {
    int count = 0;
    double lab[3] = {};
    double nearest = 1e20;
};

double distanceSquared(const double* a, const double* b)
{
    return (a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1])
        + (a[2] - b[2]) * (a[2] - b[2]);
}

/// Every second pixel in both directions, from the last column and the last
/// row, named by its nearest centroid; `mostPopulated` is the key that first
/// reached the largest count.
std::map<int, Bin> sample(const unsigned char* pixels, int width, int height, ByteOrder order,
    ColorTranslationChain& toLab, int& mostPopulated)
{
    std::map<int, Bin> bins;
    int bestCount = 0;
    mostPopulated = 0;
    for (int x = width - 1; x >= 0; x -= 2) {
        for (int y = height - 1; y >= 0; y -= 2) {
            const unsigned char* pixel = pixels + (static_cast<long long>(y) * width + x) * 4;
            const double rgb[3] = { static_cast<double>(pixel[order.red]),
                static_cast<double>(pixel[order.green]), static_cast<double>(pixel[order.blue]) };
            double lab[3] = {};
            toLab.apply(rgb, lab);
            const int key = centroids::nearest(lab);
            Bin& bin = bins[key];
            ++bin.count;
            for (int c = 0; c < 3; ++c)
                bin.lab[c] += lab[c];
            if (bin.count > bestCount) {
                ++bestCount;
                mostPopulated = key;
            }
        }
    }
    for (auto& [key, bin] : bins)
        for (double& v : bin.lab)
            v /= bin.count;
    return bins;
}

/// The most populated bin, then n - 1 times the bin that best combines its
/// population with its distance from the bins chosen so far.
std::vector<int> choose(std::map<int, Bin>& bins, int first, int n)
{
    std::vector<int> chosen { first };
    int remembered = first;
    for (int pass = 1; pass < n; ++pass) {
        const double* last = bins[chosen.back()].lab;
        double bestScore = 0.0;
        for (auto& [key, bin] : bins) {
            const double d = distanceSquared(bin.lab, last);
            if (bin.nearest > d)
                bin.nearest = d;
            const double score = bin.count * bin.nearest * bin.nearest;
            if (score > bestScore) {
                bestScore = score;
                remembered = key;
            }
        }
        chosen.push_back(remembered);
    }
    return chosen;
}

void extract(const unsigned char* pixels, int width, int height, int colourCount, double* labOut,
    int* countOut, ByteOrder order, ColorTranslationChain& (*chain)())
{
    if (countOut)
        *countOut = 0;
    if (!labOut)
        return kelvane::cinterface::setLastError("the output pointer is null");
    // Without a pixel there is no colour to answer (and a width of INT_MIN
    // would overflow the column loop).
    if (width <= 0 || height <= 0)
        return kelvane::cinterface::setLastError("the image has no pixels");
    if (!pixels)
        return kelvane::cinterface::setLastError("the pixel pointer is null");
    ColorTranslationChain& toLab = chain();
    const int n = colourCount > 0 ? colourCount : 10;
    int mostPopulated = 0;
    std::map<int, Bin> bins = sample(pixels, width, height, order, toLab, mostPopulated);
    const std::vector<int> chosen = choose(bins, mostPopulated, n);
    for (int k = 0; k < n; ++k) {
        const Bin& bin = bins[chosen[static_cast<size_t>(k)]];
        for (int c = 0; c < 3; ++c)
            labOut[3 * static_cast<long long>(k) + c] = bin.lab[c];
    }
    if (countOut)
        *countOut = n;
}

/// `extract`, with nothing escaping: any failure stores a count of 0.
void extractGuarded(const unsigned char* pixels, int width, int height, int colourCount,
    double* labOut, int* countOut, ByteOrder order, ColorTranslationChain& (*chain)()) noexcept
{
    kelvane::cinterface::guardedVoid(
        [&] { extract(pixels, width, height, colourCount, labOut, countOut, order, chain); },
        [&] {
            if (countOut)
                *countOut = 0;
        });
}

} // namespace

extern "C" {

void KVImageExtractLab(const unsigned char* pixels, int width, int height, int colourCount,
    double* labOut, int* countOut)
{
    extractGuarded(pixels, width, height, colourCount, labOut, countOut, kARGB,
        cachedChain<typedDescriptor<kSpaceSRGB>, typedDescriptor<kSpaceLab>, 1>);
}

void KVImageExtractLabFromBGRA(const unsigned char* pixels, int width, int height, int colourCount,
    double* labOut, int* countOut)
{
    extractGuarded(pixels, width, height, colourCount, labOut, countOut, kBGRA,
        cachedChain<typedDescriptor<kSpaceSRGB>, typedDescriptor<kSpaceLab>, 2>);
}

} // extern "C"
