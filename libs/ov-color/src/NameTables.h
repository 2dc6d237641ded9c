/*
 * Two constant tables pair names with xy chromaticities, and two helpers define when names or
 * coordinates count as equal. Each table is a function-local static, built on first use and
 * returned by const reference. Callers scan from the top and take the first hit, so row order
 * decides the result when rows share a value.
 */
#pragma once

// The named white points and primaries, in lookup order. Shared by the name
// lookups and the colour spaces (which need each primaries row's default
// white point).

#include <ov/color/Colorimetry.h>

#include <array>
#include <initializer_list>
#include <string_view>

namespace ov::name_tables {

inline constexpr float oneThird = 1.0f / 3.0f;

struct WhitePointRow {
    // The first name is the one a lookup by value returns; the others are aliases for lookup by
    // name.
    std::array<std::string_view, 3> names; // unused names are empty
    Chromaticity value;
};

struct PrimariesRow {
    std::string_view name;
    Primaries value;
    // A name to be found in whitePoints(), not a coordinate: "ACES" leads to (0.32168, 0.33767).
    std::string_view defaultWhitePoint;
};

inline const std::array<WhitePointRow, 15>& whitePoints()
{
    // The row count is part of the type and of the return type above, so change both together; a
    // count that is too large would leave a blank row at the end. Some rows lie close: D50 and FL8
    // differ by 0.0002 in x, still four times the matching tolerance.
    static const std::array<WhitePointRow, 15> rows = { {
        { { "E", "EE", "EqualEnergy" }, { oneThird, oneThird } },
        { { "D65" }, { 0.3127f, 0.3290f } },
        { { "D55" }, { 0.3324f, 0.3474f } },
        { { "D50" }, { 0.3457f, 0.3585f } },
        { { "D75" }, { 0.2990f, 0.3149f } },
        { { "A" }, { 0.4476f, 0.4074f } },
        { { "FL1", "F1" }, { 0.3131f, 0.3373f } },
        { { "FL2", "F2" }, { 0.3721f, 0.3753f } },
        { { "FL4", "F4" }, { 0.4402f, 0.4033f } },
        { { "FL7", "F7" }, { 0.3129f, 0.3293f } },
        { { "FL8", "F8" }, { 0.3459f, 0.3588f } },
        { { "FL11", "F11" }, { 0.3805f, 0.3771f } },
        { { "FL12", "F12" }, { 0.4370f, 0.4044f } },
        { { "DCI" }, { 0.3140f, 0.3510f } },
        { { "ACES" }, { 0.32168f, 0.33767f } },
    } };
    return rows;
}

inline const std::array<PrimariesRow, 9>& primaries()
{
    // sRGB and Rec709 hold the same coordinates. With sRGB first, a lookup by value gives "sRGB"
    // for both.
    static const std::array<PrimariesRow, 9> rows = { {
        { "XYZ", { { { 1.0f, 0.0f }, { 0.0f, 1.0f }, { 0.0f, 0.0f } } }, "E" },
        { "sRGB", { { { 0.64f, 0.33f }, { 0.30f, 0.60f }, { 0.15f, 0.06f } } }, "D65" },
        { "Rec709", { { { 0.64f, 0.33f }, { 0.30f, 0.60f }, { 0.15f, 0.06f } } }, "D65" },
        { "AdobeRGB", { { { 0.64f, 0.33f }, { 0.21f, 0.71f }, { 0.15f, 0.06f } } }, "D65" },
        { "WideGamutRGB", { { { 0.7347f, 0.2653f }, { 0.1152f, 0.8264f }, { 0.1566f, 0.0177f } } },
            "D50" },
        { "ProPhotoRGB", { { { 0.7347f, 0.2653f }, { 0.1596f, 0.8404f }, { 0.0366f, 0.0001f } } },
            "D50" },
        { "P3", { { { 0.68f, 0.32f }, { 0.265f, 0.69f }, { 0.15f, 0.06f } } }, "D65" },
        { "Rec2020", { { { 0.708f, 0.292f }, { 0.170f, 0.797f }, { 0.131f, 0.046f } } }, "D65" },
        { "ACEScg", { { { 0.713f, 0.293f }, { 0.165f, 0.830f }, { 0.128f, 0.044f } } }, "ACES" },
    } };
    return rows;
}

/// Same length and equal characters after upper-casing with the global locale.
bool namesMatch(std::string_view tableName, std::string_view given);

/// Every coordinate within 5e-5.
bool chromaticitiesMatch(const Chromaticity& a, const Chromaticity& b);

} // namespace ov::name_tables
