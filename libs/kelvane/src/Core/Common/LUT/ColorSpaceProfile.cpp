#include "Core/Common/LUT/LcmsHandles.h"

#include <kelvane/Core/Common/Assorted/Error.h>
#include <kelvane/Core/Common/LUT/ColorSpaceProfile.h>
#include <kelvane/Core/Common/Tables/TableObject.h>
#include <kelvane/Core/Common/TablesAPI/TableStruct.h>

#include <algorithm>
#include <array>
#include <stdexcept>

namespace kelvane {

namespace {

constexpr char kCreator[5] = "KVLN";
constexpr char kCopyright[] = "Copyright Kelvane authors. Free to use and copy.";

// Header fields Little CMS fills in itself; they are patched in the saved bytes.
constexpr std::size_t kCmmTypeOffset = 4;
constexpr std::size_t kPlatformOffset = 40;
constexpr std::size_t kCreatorOffset = 80;

void putSignature(std::vector<unsigned char>& bytes, std::size_t offset, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + static_cast<std::size_t>(i)]
            = static_cast<unsigned char>(value >> (24 - 8 * i));
}

std::array<unsigned char, 20> whitePointTag()
{
    // s15Fixed16 from v x 65535 + 0.5, so that 1.0 stays 65535.
    const double white[3] = { 0.9642, 1.0, 0.8249 };
    std::array<unsigned char, 20> tag {};
    const std::uint32_t type = iccSignature("XYZ ");
    for (int i = 0; i < 4; ++i)
        tag[static_cast<std::size_t>(i)] = static_cast<unsigned char>(type >> (24 - 8 * i));
    for (int c = 0; c < 3; ++c) {
        const auto value = static_cast<std::uint32_t>(white[c] * 65535.0 + 0.5);
        for (int i = 0; i < 4; ++i)
            tag[static_cast<std::size_t>(8 + 4 * c + i)]
                = static_cast<unsigned char>(value >> (24 - 8 * i));
    }
    return tag;
}

bool writeText(cmsHPROFILE profile, cmsTagSignature tag, const char* text)
{
    cmsMLU* mlu = cmsMLUalloc(cmsGetProfileContextID(profile), 1);
    if (!mlu)
        return false;
    const bool written = cmsMLUsetASCII(mlu, "en", "US", text) && cmsWriteTag(profile, tag, mlu);
    cmsMLUfree(mlu);
    return written;
}

std::uint16_t encoded16(double value)
{
    return static_cast<std::uint16_t>(std::clamp(value, 0.0, 1.0) * 65535.0 + 0.5);
}

/// A curve through the decoded values of `table`. Two values (the straight
/// line of the XYZ Profile) give a parametric curve, y = (a x + b)^1, which
/// Little CMS evaluates in floating point: a tabulated curve it evaluates in
/// 16 bits even in a float transform, which rounds XYZ to steps of 3.05e-5
/// and shows wherever a display curve is steep near black.
cmsToneCurve* curveOf(cmsContext context, const TableStruct& table)
{
    std::vector<double> values(static_cast<std::size_t>(table.totalTableItems));
    for (int i = 0; i < table.totalTableItems; ++i)
        table.getItem(&values[static_cast<std::size_t>(i)], i);
    if (values.size() == 2) {
        const cmsFloat64Number line[3] = { 1.0, values[1] - values[0], values[0] };
        return cmsBuildParametricToneCurve(context, 1, line);
    }
    std::vector<cmsUInt16Number> entries(values.size());
    std::transform(values.begin(), values.end(), entries.begin(), encoded16);
    return cmsBuildTabulatedToneCurve16(
        context, static_cast<cmsUInt32Number>(entries.size()), entries.data());
}

/// One curve per table of `part`.
std::vector<cmsToneCurve*> curvesOf(
    cmsContext context, const cColorSpaceProfile& description, std::uint32_t tag, int part)
{
    std::vector<cmsToneCurve*> curves;
    for (const auto& table : description.tableFor(tag, part))
        curves.push_back(curveOf(context, *table));
    return curves;
}

/// A stage of the curves of `part`; null when a curve could not be made.
cmsStage* curveStage(
    cmsContext context, const cColorSpaceProfile& description, std::uint32_t tag, int part)
{
    std::vector<cmsToneCurve*> curves = curvesOf(context, description, tag, part);
    const bool complete = !curves.empty()
        && std::all_of(curves.begin(), curves.end(), [](cmsToneCurve* c) { return c != nullptr; });
    cmsStage* stage = complete ? cmsStageAllocToneCurves(
                          context, static_cast<cmsUInt32Number>(curves.size()), curves.data())
                               : nullptr;
    for (cmsToneCurve* curve : curves)
        if (curve)
            cmsFreeToneCurve(curve);
    return stage;
}

/// The grid of part 3 at the precision of the profile's bit depth (16 bits).
cmsStage* gridStage(cmsContext context, const cColorSpaceProfile& description, std::uint32_t tag)
{
    const auto tables = description.tableFor(tag, 3);
    if (tables.size() != 1 || tables.front()->numInputChannels < 1)
        return nullptr;
    const TableStruct& grid = *tables.front();
    const int channels = grid.numOutputChannels;
    std::vector<cmsUInt16Number> values(static_cast<std::size_t>(grid.totalTableItems) * channels);
    std::vector<double> item(static_cast<std::size_t>(channels));
    for (int i = 0; i < grid.totalTableItems; ++i) {
        grid.getItem(item.data(), i);
        for (int c = 0; c < channels; ++c)
            values[static_cast<std::size_t>(i * channels + c)]
                = encoded16(item[static_cast<std::size_t>(c)]);
    }
    return cmsStageAllocCLut16bit(context, static_cast<cmsUInt32Number>(grid.inputChannelSize[0]),
        static_cast<cmsUInt32Number>(grid.numInputChannels), static_cast<cmsUInt32Number>(channels),
        values.data());
}

/// Whether `table` holds exactly the identity of its shape.
bool isIdentity(const TableStruct& table)
{
    TableStruct identity;
    if (identity.define(table.inputColorSpace, table.outputColorSpace, DoubleType,
            table.numOutputChannels, table.numInputChannels, table.inputChannelSize.get())
            != QVL_SUCCESS
        || identity.fillIdentity() != QVL_SUCCESS)
        return false;
    std::vector<double> expected(static_cast<std::size_t>(table.numOutputChannels));
    std::vector<double> actual(expected.size());
    for (int i = 0; i < table.totalTableItems; ++i) {
        identity.getItem(expected.data(), i);
        table.getItem(actual.data(), i);
        if (expected != actual)
            return false;
    }
    return true;
}

/// Whether the A curves and the grid of `tag` together are the identity.
bool identityBeforeBCurves(const cColorSpaceProfile& description, std::uint32_t tag)
{
    for (int part : { 0, 3 }) {
        const auto tables = description.tableFor(tag, part);
        if (tables.empty()
            || !std::all_of(tables.begin(), tables.end(),
                [](const std::unique_ptr<TableStruct>& t) { return isIdentity(*t); }))
            return false;
    }
    return true;
}

/// An "mAB " or "mBA " tag from the A curves, the grid and the B curves of
/// the description; no M curves and no matrix. Little CMS evaluates a grid
/// in 16 bits even in a float transform, so A curves and a grid that are
/// together the identity are left out (the tag type allows B curves alone):
/// the tag means the same and XYZ passes through unrounded.
bool writeLut(cmsHPROFILE profile, const cColorSpaceProfile& description, std::uint32_t tag)
{
    cmsContext context = cmsGetProfileContextID(profile);
    const int inputs = channelCount(description.colorSpace());
    const int outputs = channelCount(description.pcs());
    cmsPipeline* lut = cmsPipelineAlloc(
        context, static_cast<cmsUInt32Number>(inputs), static_cast<cmsUInt32Number>(outputs));
    if (!lut)
        return false;
    std::vector<cmsStage*> stages;
    if (!identityBeforeBCurves(description, tag)) {
        stages.push_back(curveStage(context, description, tag, 0));
        stages.push_back(gridStage(context, description, tag));
    }
    stages.push_back(curveStage(context, description, tag, 4));
    bool complete = true;
    for (cmsStage* stage : stages) {
        // A stage the pipeline did not take is still ours to free.
        if (complete && stage && cmsPipelineInsertStage(lut, cmsAT_END, stage))
            continue;
        complete = false;
        if (stage)
            cmsStageFree(stage);
    }
    const bool written = complete && cmsWriteTag(profile, static_cast<cmsTagSignature>(tag), lut);
    cmsPipelineFree(lut);
    return written;
}

bool writeTags(cmsHPROFILE profile, const cColorSpaceProfileXYZ& description)
{
    cmsSetProfileVersion(profile, 4.2);
    cmsSetDeviceClass(profile, cmsSigColorSpaceClass);
    cmsSetColorSpace(profile, static_cast<cmsColorSpaceSignature>(description.colorSpace()));
    cmsSetPCS(profile, static_cast<cmsColorSpaceSignature>(description.pcs()));
    cmsSetHeaderFlags(profile, 0x00020000);
    const auto white = whitePointTag();
    if (!writeText(profile, cmsSigProfileDescriptionTag, "XYZ Profile")
        || !writeText(profile, cmsSigCopyrightTag, kCopyright)
        || !cmsWriteRawTag(profile, cmsSigMediaWhitePointTag, white.data(), white.size()))
        return false;
    for (const char* name : { "A2B0", "A2B1", "A2B2", "B2A0", "B2A1", "B2A2" }) {
        const std::uint32_t tag = iccSignature(name);
        if (description.supportsTag(tag) && !writeLut(profile, description, tag))
            return false;
    }
    return true;
}

} // namespace

int channelCount(std::uint32_t colorSpace)
{
    if (colorSpace == iccSignature("GRAY"))
        return 1;
    for (const auto& three :
        { "XYZ ", "Lab ", "Luv ", "YCbr", "Yxy ", "RGB ", "HSV ", "HLS ", "CMY " })
        if (colorSpace == iccSignature(three))
            return 3;
    if (colorSpace == iccSignature("CMYK"))
        return 4;
    // "2CLR" to "FCLR": the first character is the count in hexadecimal.
    if ((colorSpace & 0x00FFFFFFu) == (iccSignature("xCLR") & 0x00FFFFFFu)) {
        const char digit = static_cast<char>(colorSpace >> 24);
        if (digit >= '2' && digit <= '9')
            return digit - '0';
        if (digit >= 'A' && digit <= 'F')
            return digit - 'A' + 10;
    }
    return 0;
}

cColorSpaceProfile::~cColorSpaceProfile() = default;

bool cColorSpaceProfileXYZ::supportsTag(std::uint32_t tag) const
{
    return tag == iccSignature("A2B0") || tag == iccSignature("B2A0");
}

std::vector<std::unique_ptr<TableStruct>> cColorSpaceProfileXYZ::tableFor(
    std::uint32_t tag, int part) const
{
    std::vector<std::unique_ptr<TableStruct>> tables;
    if (!supportsTag(tag) || (part != 0 && part != 3 && part != 4))
        return tables;
    const int twoPoints[3] = { 2, 2, 2 };
    const bool curves = part != 3;
    for (int k = 0; k < (curves ? 3 : 1); ++k) {
        auto table = std::make_unique<TableStruct>();
        const int status = curves
            ? table->define(kInputSpaceCurves, kOutputSpaceNormalised, DoubleType, 1, 1, twoPoints)
            : table->define(
                kInputSpaceThreeAxes, kOutputSpaceNormalised, DoubleType, 3, 3, twoPoints);
        if (status != QVL_SUCCESS || table->fillIdentity() != QVL_SUCCESS)
            throw Unavailable("XYZ Profile could not be written");
        tables.push_back(std::move(table));
    }
    return tables;
}

std::uint32_t cColorSpaceProfileXYZ::colorSpace() const
{
    return iccSignature("XYZ ");
}

std::uint32_t cColorSpaceProfileXYZ::pcs() const
{
    return iccSignature("XYZ ");
}

int cColorSpaceProfileXYZ::version() const
{
    return 430;
}

std::vector<unsigned char> writeXYZProfile()
{
    const lcms::Context context = lcms::makeQuietContext();
    const lcms::Profile profile(context ? cmsCreateProfilePlaceholder(context.get()) : nullptr);
    cmsUInt32Number size = 0;
    if (!profile || !writeTags(profile.get(), cColorSpaceProfileXYZ())
        || !cmsSaveProfileToMem(profile.get(), nullptr, &size) || size < 128)
        throw Unavailable("XYZ Profile could not be written");
    std::vector<unsigned char> bytes(size);
    if (!cmsSaveProfileToMem(profile.get(), bytes.data(), &size))
        throw Unavailable("XYZ Profile could not be written");
    putSignature(bytes, kCmmTypeOffset, 0);
    putSignature(bytes, kPlatformOffset, iccSignature("MSFT"));
    putSignature(bytes, kCreatorOffset, iccSignature(kCreator));
    return bytes;
}

} // namespace kelvane
