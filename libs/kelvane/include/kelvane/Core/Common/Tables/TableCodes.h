#pragma once

// Names for the codes that table objects and flat table descriptions carry.
// The numbers are stored in descriptions and passed by callers, so they stay
// exactly these; codes without a stated meaning have no name.

namespace kelvane {

/// The class of a table object (`getClassKind`).
enum TableClassKind : int {
    kClassGeneric = 0, ///< `TableObject`, any number of axes
    kClassOneAxis = 2, ///< `TableObject1D`
    kClassCurves = 4, ///< `TableObjectCurves`
    kClassThreeAxes = 7, ///< `TableObject3D`
    kClassRGB = 8, ///< `TableObjectRGB`
    kClassLab = 9, ///< `TableObjectLAB`
    kClassFourAxes = 10, ///< `TableObject4D`
    kClassCMYK = 11, ///< `TableObjectCMYK`
};

/// How integer storage encodes a table's values (`outputKind`). Kinds 1, 3,
/// 6, 8 and 9 hold values in [0, 1]; Lab, LCh and XYZ their own ranges;
/// every other kind is stored unscaled.
enum TableOutputKind : int {
    kOutputKindNone = 0,
    kOutputKindNormalised = 1,
    kOutputKindLab = 4,
    kOutputKindLCh = 5,
    /// Unscaled: the kind of description output space 12.
    kOutputKindUnscaled = 7,
    /// Normalised n-colour values: description output spaces 6 to 10.
    kOutputKindNColour = 9,
    kOutputKindXYZ = 10,
    /// Unscaled; written back as output space 11, which descriptions refuse.
    kOutputKindUndescribable = 13,
};

/// What a table's grid axes carry (`inputKind`).
enum TableInputKind : int {
    kInputKindNone = 0,
    kInputKindRGB = 1,
    kInputKindLab = 2,
    kInputKindCMYK = 3,
    /// CMYK axes in reversed order: compatible with `kInputKindCMYK`, whose
    /// tables it takes with the axes turned round.
    kInputKindCMYKReversed = 4,
    /// Any axes a description's input space does not name.
    kInputKindOther = 13,
};

/// The input colour space of a flat table description (`TableStruct`),
/// which picks the class of the table object made from it.
enum TableInputSpace : int {
    kInputSpaceNone = 0, ///< no object can be made
    kInputSpaceOneAxis = 1,
    kInputSpaceCurves = 2,
    kInputSpaceThreeAxes = 3, ///< so are 6 and 7
    kInputSpaceRGB = 4,
    kInputSpaceLab = 5,
    kInputSpaceCMYK = 8,
    kInputSpaceFirstGeneric = 9, ///< 9 to 15: a generic object of any axis count
    kInputSpaceLast = 15,
};

/// The output colour space of a flat table description; `outputKindOf` gives
/// the object's `outputKind`.
enum TableOutputSpace : int {
    kOutputSpaceNormalised = 0,
    kOutputSpaceLab = 2,
    kOutputSpaceXYZ = 3,
    /// Normalised n-colour values (so are 6, 7, 9 and 10); written back by
    /// channel count.
    kOutputSpaceNColour = 8,
    /// Refused by `define`.
    kOutputSpaceUndescribable = 11,
    kOutputSpaceUnscaled = 12,
};

} // namespace kelvane
