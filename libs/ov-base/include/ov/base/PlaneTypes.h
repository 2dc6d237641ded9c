#pragma once

namespace ov {

/// A width and a height.
template <typename T> struct SizeT {
    T width {};
    T height {};

    friend bool operator==(const SizeT&, const SizeT&) = default;
};

/// A point in a plane: x, then y.
template <typename T> struct PointT {
    T x {};
    T y {};

    friend bool operator==(const PointT&, const PointT&) = default;
};

/// An axis-aligned rectangle: its corner of lowest x and y, then its extent
/// (y points up).
template <typename T> struct RectT {
    T x {};
    T y {};
    T width {};
    T height {};

    friend bool operator==(const RectT&, const RectT&) = default;
};

} // namespace ov
