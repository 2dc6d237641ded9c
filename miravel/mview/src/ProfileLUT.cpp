/*
 * Turns a colour profile held in memory into a table of half floats, a matrix and three gamma
 * values. matrixAndLUTFromProfile lets Kelvane build a LUT object and copies its entries out; the
 * object itself stays with the caller in lutObject until releaseProfileLUTObject frees it.
 * Failures go through fail, which logs them and leaves a black table of kind 0.
 */
#include <miravel/mview/ProfileLUT.h>

#include <miravel/utils/Logger.h>

#include <kelvane/KelvaneC.h>

#include <ov/image/Image.h>

namespace MIRAVEL::mview {

namespace {

// Returns false so that a caller can log, reset the table and leave in one statement. The black
// table still has 256 x 1 x 1 texels, so the image is not empty after a failure.
bool fail(ProfileLUT& lut, const wchar_t* message)
{
    MIRAVEL_LOG(MIRAVEL::utils::getGlobalLogger(), base::logging::Severity::error) << message;
    lut.image->resize({ 256, 1, 1, 3 });
    std::fill_n(lut.image->getData(), lut.image->getElementCount(), Imath::half(0.0f));
    lut.kind = 0;
    return false;
}

} // namespace

// The pointer is taken by reference and set to null, so a second call has no effect.
void releaseProfileLUTObject(KVLUTObjectCell*& lutObject)
{
    if (lutObject)
        releaseLUTObject(lutObject);
    lutObject = nullptr;
}

bool matrixAndLUTFromProfile(const std::uint8_t* profile, std::uint64_t profileSize,
    ProfileLUT& lut, KVLUTObjectCell*& lutObject, int intent,
    const std::array<float, 3>& toneParameters)
{
    if (!profile)
        return fail(lut, L"matrixAndLUTFromProfile: no profile given");
    // The object of an earlier call must be freed before createLUTObject's result overwrites the
    // pointer, or it would leak.
    releaseProfileLUTObject(lutObject);
    lut.image->clear();

    const int gridSize[3] = { 64, 64, 64 };
    KVLUTObjectSettingsHandle settings = createLUTObjectSettings(2, 0, gridSize);
    KVToneMapSettingsHandle toneMap = nullptr;
    // A single zero among the three parameters switches tone mapping off, and the LUT object is
    // then created with a null tone map.
    if (toneParameters[0] != 0.0f && toneParameters[1] != 0.0f && toneParameters[2] != 0.0f)
        toneMap = KVCreateSimpleHSVToneMapSettings(
            toneParameters[0], toneParameters[1], toneParameters[2]);
    const void* const data[1] = { profile };
    const std::uint64_t sizes[1] = { profileSize };
    const int intents[1] = { intent };
    // The two remaining arguments are 0 for the one profile: Kelvane takes
    // them as arrays and refuses null ones.
    const int interpolation[1] = { 0 };
    const unsigned char blackPointCompensation[1] = { 0 };
    lutObject = createLUTObject(
        1, data, sizes, settings, toneMap, intents, interpolation, blackPointCompensation);
    if (toneMap)
        KVReleaseToneMapSettings(toneMap);
    releaseLUTObjectSettings(settings);

    if (!lutObject)
        return fail(lut, L"matrixAndLUTFromProfile: LUT object creation failed");
    const int type = getLUTType(lutObject);
    // A type outside 1-3 has no table the pass could upload: it fails like
    // an object without a type.
    if (type < 1 || type > 3)
        return fail(lut, L"matrixAndLUTFromProfile: unsupported LUT object type");

    const int width = getLUTSize(lutObject, 0);
    const int height = getLUTSize(lutObject, 1);
    const int depth = getLUTSize(lutObject, 2);
    lut.image->resize({ static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height),
        static_cast<std::uint64_t>(depth), 3 });
    // x runs fastest and the three channels lie side by side, so entry (x, y, z) starts at 3 * (x
    // + width * (y + height * z)). With a width of 64, entry (1, 2, 0) starts at 3 * 129 = 387.
    Imath::half* texel = lut.image->getData();
    for (int z = 0; z < depth; ++z)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int channel = 0; channel < 3; ++channel)
                    *texel++ = Imath::half(getLUTValue(lutObject, x, y, z, channel));
    // Types 1 to 3 become kinds 2 to 4, so a success can't be mistaken for the 0 that fail sets.
    lut.kind = static_cast<unsigned int>(type + 1);
    for (int i = 0; i < 3; ++i)
        lut.pcsGamma[static_cast<std::size_t>(i)] = getGamma(lutObject, i);
    // Stored row by row: row 1, column 2 lands at index 6.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            lut.matrix[static_cast<std::size_t>(4 * row + column)]
                = getMatrixValue(lutObject, row, column);
    return true;
}

} // namespace MIRAVEL::mview
