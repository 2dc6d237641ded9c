#pragma once

#include <cstdint>

namespace lumf {

/// The names one axis of a resource's image reads its sizes under: its
/// label in the resource's layout, the datasets of its size in pixels and
/// in millimetres, and the axis of the data that counts its pixels.
struct SizeAxis {
    const wchar_t* label;
    const char* pixelDataset;
    const char* millimetreDataset;
    std::uint64_t dataAxis;
};
inline constexpr SizeAxis kWidth { L"U", "WidthPixel", "WidthMM", 1 };
inline constexpr SizeAxis kHeight { L"V", "HeightPixel", "HeightMM", 0 };

} // namespace lumf
