#include "Core/Common/LUT/LcmsHandles.h"

#include <kelvane/Core/Common/LUT/ColorSpaceProfile.h>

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

/// Identity curves of two entries, a 2 x 2 x 2 identity grid of 16-bit values
/// and identity curves again: an "mAB " or "mBA " tag with neither M curves
/// nor matrix, between two spaces of three channels.
bool writeIdentityLut(cmsHPROFILE profile, cmsTagSignature tag, int inputs, int outputs)
{
    if (inputs != 3 || outputs != 3)
        return false;
    cmsContext context = cmsGetProfileContextID(profile);
    const cmsUInt16Number ends[2] = { 0, 65535 };
    cmsToneCurve* curve = cmsBuildTabulatedToneCurve16(context, 2, ends);
    if (!curve)
        return false;
    cmsToneCurve* curves[3] = { curve, curve, curve };
    cmsUInt16Number grid[8 * 3];
    for (int i = 0; i < 8; ++i) {
        grid[3 * i] = (i & 4) ? 65535 : 0;
        grid[3 * i + 1] = (i & 2) ? 65535 : 0;
        grid[3 * i + 2] = (i & 1) ? 65535 : 0;
    }
    bool written = false;
    if (cmsPipeline* lut = cmsPipelineAlloc(context, 3, 3)) {
        written
            = cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocToneCurves(context, 3, curves))
            && cmsPipelineInsertStage(
                lut, cmsAT_END, cmsStageAllocCLut16bit(context, 2, 3, 3, grid))
            && cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocToneCurves(context, 3, curves))
            && cmsWriteTag(profile, tag, lut);
        cmsPipelineFree(lut);
    }
    cmsFreeToneCurve(curve);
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
        if (description.supportsTag(tag)
            && !writeIdentityLut(profile, static_cast<cmsTagSignature>(tag),
                channelCount(description.colorSpace()), channelCount(description.pcs())))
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
        throw std::runtime_error("XYZ Profile could not be written");
    std::vector<unsigned char> bytes(size);
    if (!cmsSaveProfileToMem(profile.get(), bytes.data(), &size))
        throw std::runtime_error("XYZ Profile could not be written");
    putSignature(bytes, kCmmTypeOffset, 0);
    putSignature(bytes, kPlatformOffset, iccSignature("MSFT"));
    putSignature(bytes, kCreatorOffset, iccSignature(kCreator));
    return bytes;
}

} // namespace kelvane
