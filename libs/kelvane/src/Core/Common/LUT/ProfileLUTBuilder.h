#pragma once

#include <kelvane/Core/Common/LinearCal/MatrixDC.h>
#include <kelvane/Core/Common/Tables/TableObject3D.h>

#include <cstdint>
#include <memory>
#include <utility>

namespace kelvane {

class cToneMapBase;

/// The three pieces of a LUT object: a table, a 4x4 matrix and the gammas.
/// Thread safety: none while building; the pieces are plain values after.
class cCreateProfileLUTObjectBase {
public:
    virtual ~cCreateProfileLUTObjectBase();
    cCreateProfileLUTObjectBase(const cCreateProfileLUTObjectBase&) = delete;
    cCreateProfileLUTObjectBase& operator=(const cCreateProfileLUTObjectBase&) = delete;

    /// Null when nothing could be built.
    const TableObject3D* getTable() const { return table.get(); }
    /// Hands the table over (a display table is megabytes: no copy); null
    /// after, and when nothing was built.
    std::unique_ptr<TableObject3D> takeTable() { return std::move(table); }
    cMatrixDC getMatrix() const { return matrix; }
    cMatrixDC getGamma() const { return gamma; }

protected:
    cCreateProfileLUTObjectBase() = default;

    std::unique_ptr<TableObject3D> table;
    cMatrixDC matrix;
    cMatrixDC gamma;
};

/// Builds, from one ICC display profile in memory, the road from linear XYZ
/// (D65, white Y = 1) to the display's device values: the matrix and gamma
/// take XYZ to gamma-encoded Adobe RGB (1998), and the table takes Adobe RGB
/// through the tone map and Little CMS to device values. The XYZ Profile heads
/// the transform so that Little CMS takes XYZ as its input.
///
/// No table (and empty matrices) when: the count is not 1, a profile cannot be
/// read, Little CMS refuses the transform, either end of it does not have
/// three channels, the display profile has no "chad" tag, or a grid size is
/// below 2. Little CMS has no choice of interpolation kind: `interpolation` is
/// accepted and not used. Throws: std::bad_alloc.
class cCreateProfileLUTObject_Adobe final : public cCreateProfileLUTObjectBase {
public:
    cCreateProfileLUTObject_Adobe(int profileCount, const void* const* profileData,
        const std::uint64_t* profileSize, const int gridSize[3], const cToneMapBase& toneMap,
        const int* renderingIntent, const int* interpolation,
        const unsigned char* blackPointCompensation);
};

} // namespace kelvane
