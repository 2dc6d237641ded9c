#include "Core/Common/LUT/ProfileLUTBuilder.h"

#include "Core/Common/Assorted/WorkerSlices.h"
#include "Core/Common/LUT/LcmsHandles.h"

#include <kelvane/Core/Common/ColorTransform/ColorTranslationChain.h>
#include <kelvane/Core/Common/ColorTransform/DescriptorPresets.h>
#include <kelvane/Core/Common/LUT/ColorSpaceProfile.h>
#include <kelvane/Core/Common/LUT/ToneMap.h>

#include <algorithm>
#include <array>
#include <thread>
#include <vector>

namespace kelvane {

namespace {

// XYZ (D65) to linear Adobe RGB (1998), rows R, G, B.
constexpr double kXYZToAdobeRGB[3][3] = {
    { 2.04159, -0.56501, -0.34473 },
    { -0.96924, 1.87597, 0.04156 },
    { 0.01344, -0.11836, 1.01517 },
};
// The inverse of the Adobe RGB gamma 2.19921875.
constexpr double kInverseGamma = 256.0 / 563.0;

constexpr cmsUInt32Number kFloatTriple = FLOAT_SH(1) | CHANNELS_SH(3) | BYTES_SH(4);

/// The XYZ Profile and the display profile joined by Little CMS; null when it
/// refuses them.
lcms::Transform joinProfiles(cmsContext context, cmsHPROFILE display, int intent, bool blackPoint)
{
    const std::vector<unsigned char> xyzBytes = writeXYZProfile();
    lcms::Profile xyz(cmsOpenProfileFromMemTHR(
        context, xyzBytes.data(), static_cast<cmsUInt32Number>(xyzBytes.size())));
    cmsBool compensation[2] = { blackPoint, blackPoint };
    cmsUInt32Number intents[2]
        = { static_cast<cmsUInt32Number>(intent), static_cast<cmsUInt32Number>(intent) };
    cmsFloat64Number adaptation[2] = { 1.0, 1.0 };
    const auto join = [&](cmsHPROFILE head) {
        cmsHPROFILE chain[2] = { head, display };
        return lcms::Transform(cmsCreateExtendedTransform(context, 2, chain, compensation, intents,
            adaptation, nullptr, 0, TYPE_XYZ_FLT, kFloatTriple, cmsFLAGS_NOCACHE));
    };
    lcms::Transform transform = xyz ? join(xyz.get()) : nullptr;
    if (!transform) {
        // Little CMS's own XYZ identity profile does the same job.
        const lcms::Profile fallback(cmsCreateXYZProfileTHR(context));
        if (fallback)
            transform = join(fallback.get());
    }
    return transform;
}

bool readChad(cmsHPROFILE profile, double chad[3][3])
{
    // Nine s15Fixed16 numbers, row by row, which Little CMS reads as doubles.
    const auto* tag
        = static_cast<const cmsFloat64Number*>(cmsReadTag(profile, cmsSigChromaticAdaptationTag));
    if (!tag)
        return false;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            chad[r][c] = tag[3 * r + c];
    return true;
}

/// Worker threads for a grid of `count` points: a display table's grid is worth
/// a few, a small one not the start of a thread.
int workersFor(int count)
{
    constexpr int kPointsPerWorker = 32768;
    constexpr int kMostWorkers = 4;
    const int available = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    return std::clamp(count / kPointsPerWorker, 1, std::min(kMostWorkers, available));
}

/// The 8-bit-scaled values of one axis of the grid: those an identity-filled
/// float table holds, hence rounded through float.
std::vector<double> axisValues(int size)
{
    std::vector<double> values(static_cast<std::size_t>(size));
    for (int i = 0; i < size; ++i) {
        const auto stored = static_cast<float>(static_cast<double>(i) / (size - 1));
        values[static_cast<std::size_t>(i)] = static_cast<double>(stored) * 255.0;
    }
    return values;
}

/// The XYZ of every grid point of Adobe RGB (1998), the first axis slowest,
/// item after item; false when the chain refuses.
///
/// Adobe RGB decodes each channel alone and then mixes the three linearly, and
/// 0 decodes to 0: a point's XYZ is the sum of what its three axis values give
/// with the other two channels at 0. So the chain (three powers a colour) runs
/// once per axis value instead of once per point, and the sums add the same
/// three products in the same order as the chain's matrix does.
bool gridXYZ(const int gridSize[3], std::vector<double>& xyz)
{
    const int rows = gridSize[0] + gridSize[1] + gridSize[2];
    cMatrixDC adobe;
    adobe.resizeAndFill(rows, 3, 0.0);
    int row = 0;
    for (int axis = 0; axis < 3; ++axis)
        for (const double value : axisValues(gridSize[axis]))
            adobe.at(row++, axis) = value;
    ColorSpaceStruct adobeSpace;
    adobe.setDescription(&initAdobeRGBDescriptor(adobeSpace));
    ColorSpaceStruct xyzSpace;
    cMatrixDC alone;
    alone.setDescription(&initXYZDescriptor(xyzSpace));
    ColorTranslationChain chain;
    if (chain.applyCollection(adobe, alone) != 0)
        return false;

    const int second = gridSize[0];
    const int third = second + gridSize[1];
    xyz.resize(static_cast<std::size_t>(gridSize[0]) * gridSize[1] * gridSize[2] * 3);
    double* out = xyz.data();
    for (int i0 = 0; i0 < gridSize[0]; ++i0) {
        const double* red = alone.getItem(i0);
        for (int i1 = 0; i1 < gridSize[1]; ++i1) {
            const double* green = alone.getItem(second + i1);
            for (int i2 = 0; i2 < gridSize[2]; ++i2) {
                const double* blue = alone.getItem(third + i2);
                for (int c = 0; c < 3; ++c)
                    *out++ = red[c] + green[c] + blue[c];
            }
        }
    }
    return true;
}

} // namespace

cCreateProfileLUTObjectBase::~cCreateProfileLUTObjectBase() = default;

cCreateProfileLUTObject_Adobe::cCreateProfileLUTObject_Adobe(int profileCount,
    const void* const* profileData, const std::uint64_t* profileSize, const int gridSize[3],
    const cToneMapBase& toneMap, const int* renderingIntent, const int* /*interpolation*/,
    const unsigned char* blackPointCompensation)
{
    for (int axis = 0; axis < 3; ++axis)
        if (gridSize[axis] < 2)
            return;
    const lcms::Context context = lcms::makeQuietContext();
    if (!context)
        return;
    std::vector<lcms::Profile> profiles;
    for (int i = 0; i < profileCount; ++i) {
        if (!profileData[i])
            return;
        // Only the low 32 bits of a size count.
        profiles.emplace_back(cmsOpenProfileFromMemTHR(context.get(), profileData[i],
            static_cast<cmsUInt32Number>(profileSize[i] & 0xFFFFFFFFu)));
        if (!profiles.back())
            return;
    }
    if (profileCount != 1)
        return;
    cmsHPROFILE display = profiles.front().get();
    if (cmsChannelsOf(cmsGetColorSpace(display)) != 3)
        return;
    const lcms::Transform transform
        = joinProfiles(context.get(), display, renderingIntent[0], blackPointCompensation[0] != 0);
    if (!transform)
        return;
    double chad[3][3];
    if (!readChad(display, chad))
        return;

    auto grid = std::make_unique<TableObject3D>(
        kOutputKindNormalised, kInputKindRGB, FloatType, 3, 3, gridSize);
    const int count = grid->getNumItems();
    std::vector<double> xyz;
    if (!gridXYZ(gridSize, xyz))
        return;

    // Adapted to the PCS white, tone-mapped, then through the CMM: the points
    // are independent, the tone map is immutable and a transform without a
    // cache may run on several threads, so slices of the grid run side by side.
    std::vector<float> pcs(static_cast<std::size_t>(count) * 3);
    std::vector<float> device(pcs.size());
    runWorkerSlices(workersFor(count), [&](int worker, int workers) {
        const int first = static_cast<int>(static_cast<long long>(count) * worker / workers);
        const int end = static_cast<int>(static_cast<long long>(count) * (worker + 1) / workers);
        for (int i = first; i < end; ++i) {
            const double* v = &xyz[static_cast<std::size_t>(i) * 3];
            float* adapted = &pcs[static_cast<std::size_t>(i) * 3];
            for (int r = 0; r < 3; ++r)
                adapted[r]
                    = static_cast<float>(chad[r][0] * v[0] + chad[r][1] * v[1] + chad[r][2] * v[2]);
            toneMap.apply(adapted, adapted);
        }
        if (end > first)
            cmsDoTransform(transform.get(), &pcs[static_cast<std::size_t>(first) * 3],
                &device[static_cast<std::size_t>(first) * 3],
                static_cast<cmsUInt32Number>(end - first));
    });
    for (int i = 0; i < count; ++i) {
        const float* d = &device[static_cast<std::size_t>(i) * 3];
        const double values[3] = { d[0], d[1], d[2] };
        grid->setItem(i, values);
    }

    const double scale = toneMap.scaleFactor();
    matrix.resizeAndFill(4, 4, 0.0);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            matrix.at(r, c) = kXYZToAdobeRGB[c][r] / scale;
    gamma.resizeAndFill(1, 3, kInverseGamma);
    table = std::move(grid);
}

} // namespace kelvane
