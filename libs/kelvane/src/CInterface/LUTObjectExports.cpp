/*
 * Builds a three-axis lookup table from colour profiles, keeps it behind an opaque C handle and
 * applies it to XYZ colours. Settings and tone-map handles are inputs to createLUTObject, which
 * runs the builder and moves the table, matrix and gamma into a LUT object. applyLUTObject uses
 * all three in turn, while the getters read them one value at a time. Each handle owns its object
 * and is given back once, through the release function of its kind.
 */
#include "CInterface/ExportGuard.h"
#include "Core/Common/LUT/ProfileLUTBuilder.h"

#include <kelvane/Core/Common/LUT/ToneMap.h>
#include <kelvane/KelvaneC.h>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace kelvane;
using kelvane::cinterface::guarded;
using kelvane::cinterface::refuse;

namespace {

/// What a settings box holds.
struct LUTObjectSettings {
    int lutType = 2;
    int option = 1;
    // Grid points on each axis; 64 on all three make 64 * 64 * 64 = 262144 points.
    int gridSize[3] = { 64, 64, 64 };
};

/// A LUT object: XYZ rows times `matrix`, clipped, raised to the gamma, into
/// the table. Immutable once built.
struct LUTObject {
    // Not null in a finished object, because createLUTObject refuses a builder without a table.
    // The getters and applyLUTObject dereference it on that ground.
    std::unique_ptr<TableObject> table;
    // applyLUTObject reads rows 0 to 3 and columns 0 to 2: a row each for X, Y and Z, then a row
    // of offsets.
    cMatrixDC matrix;
    // applyLUTObject takes element 0 as the exponent for all three channels.
    cMatrixDC gamma;
    int lutType = 2;
};

// Null settings are valid and give the base tone map. A null result means that the settings were
// refused, so the caller must test it before use.
std::unique_ptr<cToneMapBase> makeToneMap(const cKV_ToneMap* settings)
{
    if (!settings)
        return std::make_unique<cToneMapBase>();
    const auto* hsv = dynamic_cast<const cKV_ToneMap_SimpleHSV*>(settings);
    // The type code and the actual class must both fit, since the three parameters are read
    // through the cast pointer.
    if (settings->toneMapType() != 0 || !hsv)
        return nullptr;
    if (!cToneMapHSV::validSettings(hsv->knee, hsv->scale, hsv->shape))
        return nullptr;
    return std::make_unique<cToneMapHSV>(hsv->knee, hsv->scale, hsv->shape);
}

const LUTObject* objectOf(KVLUTObjectHandle lut);

} // namespace

// The cells behind the C handles: one pointer wide, owning their object.
struct KVToneMapSettingsCell {
    std::unique_ptr<cKV_ToneMap> object;
};
struct KVLUTObjectSettingsCell {
    std::unique_ptr<LUTObjectSettings> object;
};
// Deleting the cell deletes the LUT object and its table with it.
struct KVLUTObjectCell {
    std::unique_ptr<LUTObject> object;
};

namespace {

// A null handle and a cell without an object both come out as null, so callers need a single test.
const LUTObject* objectOf(KVLUTObjectHandle lut)
{
    return lut ? lut->object.get() : nullptr;
}

constexpr const char* kNullHandle = "the handle is null";

// Shared by the three kinds of handle. A null handle answers 0; after a 1 the handle dangles and
// must not be used or released again. The result type is spelled out because a plain 0 would make
// it int.
template <class Cell> unsigned char releaseCell(Cell* cell)
{
    return guarded<unsigned char>(0, [&]() -> unsigned char {
        if (!cell)
            return refuse(0, kNullHandle);
        delete cell;
        return 1;
    });
}

} // namespace

extern "C" {

// The numbers are not checked here but in makeToneMap, so getting a handle does not yet mean that
// createLUTObject will accept it.
KVToneMapSettingsHandle KVCreateSimpleHSVToneMapSettings(double knee, double scale, double shape)
{
    return guarded<KVToneMapSettingsHandle>(nullptr, [&] {
        auto cell = std::make_unique<KVToneMapSettingsCell>();
        cell->object = std::make_unique<cKV_ToneMap_SimpleHSV>(knee, scale, shape);
        // Ownership leaves the unique_ptr as the last step, so a throw while the object is made
        // still frees the cell.
        return cell.release();
    });
}

unsigned char KVReleaseToneMapSettings(KVToneMapSettingsHandle settings)
{
    return releaseCell(settings);
}

// Reads exactly three ints from gridSize and copies them, so the caller's array need not outlive
// the call.
KVLUTObjectSettingsHandle createLUTObjectSettings(int lutType, int option, const int gridSize[3])
{
    return guarded<KVLUTObjectSettingsHandle>(nullptr, [&]() -> KVLUTObjectSettingsHandle {
        if (!gridSize)
            return refuse(nullptr, "the grid size pointer is null");
        auto cell = std::make_unique<KVLUTObjectSettingsCell>();
        cell->object = std::make_unique<LUTObjectSettings>();
        cell->object->lutType = lutType;
        cell->object->option = option;
        std::copy_n(gridSize, 3, cell->object->gridSize);
        return cell.release();
    });
}

unsigned char releaseLUTObjectSettings(KVLUTObjectSettingsHandle settings)
{
    return releaseCell(settings);
}

// toneMapSettings may be null, which selects the base tone map; a null settings handle is refused.
KVLUTObjectHandle createLUTObject(int profileCount, const void* const profileData[],
    const uint64_t profileSize[], KVLUTObjectSettingsHandle settings,
    KVToneMapSettingsHandle toneMapSettings, const int renderingIntent[], const int interpolation[],
    const unsigned char blackPointCompensation[])
{
    return guarded<KVLUTObjectHandle>(nullptr, [&]() -> KVLUTObjectHandle {
        if (profileCount < 1)
            return refuse(nullptr, "no profile is given");
        if (!profileData || !profileSize || !settings || !settings->object || !renderingIntent
            || !interpolation || !blackPointCompensation
            || (toneMapSettings && !toneMapSettings->object))
            return refuse(nullptr, "an input pointer or handle is null");
        const std::unique_ptr<cToneMapBase> toneMap
            = makeToneMap(toneMapSettings ? toneMapSettings->object.get() : nullptr);
        if (!toneMap)
            return refuse(nullptr, "the tone-map settings make no tone curve");
        cCreateProfileLUTObject_Adobe builder(profileCount, profileData, profileSize,
            settings->object->gridSize, *toneMap, renderingIntent, interpolation,
            blackPointCompensation);
        // The builder shows failure by having no table, so this test must come before anything is
        // taken from it.
        if (!builder.getTable())
            return refuse(nullptr,
                "no table could be built from the profiles (one readable RGB display profile "
                "with a \"chad\" tag is needed)");
        auto object = std::make_unique<LUTObject>();
        // Moves the table out of the builder, which is destroyed when this body ends.
        object->table = builder.takeTable();
        object->matrix = builder.getMatrix();
        object->gamma = builder.getGamma();
        auto cell = std::make_unique<KVLUTObjectCell>();
        cell->object = std::move(object);
        return cell.release();
    });
}

unsigned char releaseLUTObject(KVLUTObjectHandle lut)
{
    return releaseCell(lut);
}

int getLUTType(KVLUTObjectHandle lut)
{
    return guarded(0, [&] {
        const LUTObject* object = objectOf(lut);
        return object ? object->lutType : refuse(0, kNullHandle);
    });
}

// The pointer leads into the table owned by the handle, so it must not be freed and is dead once
// releaseLUTObject has run. The cast makes the table const, which a unique_ptr inside a const
// object does not do by itself.
const float* getLUTPointer(KVLUTObjectHandle lut)
{
    return guarded<const float*>(nullptr, [&]() -> const float* {
        const LUTObject* object = objectOf(lut);
        return object ? static_cast<const TableObject&>(*object->table).floatData()
                      : refuse<const float*>(nullptr, kNullHandle);
    });
}

// 0 can be a real table value as well as a failure. The guard clears the last error first, so an
// empty text afterwards means that the value is real.
float getLUTValue(KVLUTObjectHandle lut, int i0, int i1, int i2, int channel)
{
    return guarded(0.0f, [&] {
        const LUTObject* object = objectOf(lut);
        if (!object)
            return refuse(0.0f, kNullHandle);
        if (channel < 0 || channel > 2)
            return refuse(0.0f, "the channel is outside 0 to 2");
        const int indices[3] = { i0, i1, i2 };
        // Each index is held against its own axis, as the sizes may differ: an axis of 64 points
        // takes 0 to 63.
        for (int axis = 0; axis < 3; ++axis)
            if (indices[axis] < 0 || indices[axis] >= object->table->getGridSize(axis))
                return refuse(0.0f, "the grid point is outside the table");
        // A grid point is read as a whole, all three channels, and the one asked for is picked
        // afterwards.
        double values[3] = {};
        if (object->table->getItemAt(values, indices) != QVL_SUCCESS)
            return refuse(0.0f, "the grid point could not be read");
        return static_cast<float>(values[channel]);
    });
}

int getLUTSize(KVLUTObjectHandle lut, int axis)
{
    return guarded(0, [&] {
        const LUTObject* object = objectOf(lut);
        if (!object)
            return refuse(0, kNullHandle);
        if (axis < 0 || axis > 2)
            return refuse(0, "the axis is outside 0 to 2");
        return object->table->getGridSize(axis);
    });
}

float getGamma(KVLUTObjectHandle lut, int position)
{
    return guarded(0.0f, [&] {
        const LUTObject* object = objectOf(lut);
        return object ? static_cast<float>(object->gamma.valueAt(position))
                      : refuse(0.0f, kNullHandle);
    });
}

int getMatrixSize(KVLUTObjectHandle lut, int which)
{
    return guarded(0, [&] {
        const LUTObject* object = objectOf(lut);
        if (!object)
            return refuse(0, kNullHandle);
        // A value of 1 asks for the rows; any other value gives the columns.
        return which == 1 ? object->matrix.numberOfRows() : object->matrix.numberOfColumns();
    });
}

float getMatrixValue(KVLUTObjectHandle lut, int row, int column)
{
    return guarded(0.0f, [&] {
        const LUTObject* object = objectOf(lut);
        return object ? static_cast<float>(object->matrix.getElement(row, column))
                      : refuse(0.0f, kNullHandle);
    });
}

// Colours are handled one by one, so when the table fails partway, those before it are already
// written although the answer is 0.
unsigned char applyLUTObject(
    KVLUTObjectHandle lut, const double* source, double* destination, int count)
{
    return guarded<unsigned char>(0, [&]() -> unsigned char {
        const LUTObject* object = objectOf(lut);
        if (!object)
            return refuse<unsigned char>(0, kNullHandle);
        if (count < 0)
            return refuse<unsigned char>(0, "the count is negative");
        // A count of 0 succeeds even with null pointers, since nothing is read or written.
        if (count > 0 && (!source || !destination))
            return refuse<unsigned char>(0, "a colour pointer is null");
        const cMatrixDC& m = object->matrix;
        const double gamma = object->gamma.valueAt(0);
        for (int i = 0; i < count; ++i) {
            const double* xyz = source + 3 * static_cast<long long>(i);
            double rgb[3];
            for (int c = 0; c < 3; ++c) {
                // The row [X Y Z 1] times the matrix; NaN and negatives become 0.
                double v = xyz[0] * m.getElement(0, c) + xyz[1] * m.getElement(1, c)
                    + xyz[2] * m.getElement(2, c) + m.getElement(3, c);
                // Written as v > 0.0 because NaN fails every comparison and so falls to 0. It also
                // keeps negative bases from pow, which gives NaN for them with a fractional
                // exponent.
                v = v > 0.0 ? std::pow(v, gamma) : 0.0;
                // Caps the coordinate at 1 and turns a NaN out of pow into 0. With a gamma of 0.5,
                // a sum of 0.25 becomes 0.5, while a sum of 4 becomes 2 and is cut to 1.
                rgb[c] = v > 0.0 ? std::min(v, 1.0) : 0.0;
            }
            // All three inputs of this colour are in rgb by now, so source and destination may be
            // the same array.
            if (object->table->interpolate(rgb, destination + 3 * static_cast<long long>(i))
                != QVL_SUCCESS)
                return refuse<unsigned char>(0, "the table could not be interpolated");
        }
        return 1;
    });
}

} // extern "C"
