#pragma once

#include <lumf/node/DataType.h>

#include <hdf5.h>

#include <cstddef>
#include <cstdint>

// The element types a node reads and writes, each with its native HDF5 type,
// and the numeric kinds of the stored-data table: how each kind is held in
// memory and in the file, which "lumf.datatype" marks it, and how its reader
// converts data stored as the other kind it accepts.

namespace lumf::detail {

/// The native HDF5 type of each element type: what reads convert into and
/// what the numeric writers store.
template <typename Element> struct NativeType;
template <> struct NativeType<float> {
    static hid_t id() { return H5T_NATIVE_FLOAT; }
};
template <> struct NativeType<double> {
    static hid_t id() { return H5T_NATIVE_DOUBLE; }
};
template <> struct NativeType<std::int8_t> {
    static hid_t id() { return H5T_NATIVE_INT8; }
};
template <> struct NativeType<std::int16_t> {
    static hid_t id() { return H5T_NATIVE_INT16; }
};
template <> struct NativeType<std::int32_t> {
    static hid_t id() { return H5T_NATIVE_INT32; }
};
template <> struct NativeType<std::int64_t> {
    static hid_t id() { return H5T_NATIVE_INT64; }
};
template <> struct NativeType<std::uint8_t> {
    static hid_t id() { return H5T_NATIVE_UINT8; }
};
template <> struct NativeType<std::uint16_t> {
    static hid_t id() { return H5T_NATIVE_UINT16; }
};
template <> struct NativeType<std::uint32_t> {
    static hid_t id() { return H5T_NATIVE_UINT32; }
};
template <> struct NativeType<std::uint64_t> {
    static hid_t id() { return H5T_NATIVE_UINT64; }
};

/// Each kind names: `Value`, its element in memory and in the file;
/// `elementSize`, the stored bytes of one element (a stated constant, not
/// the compiler's size); `marker`, the special data type a writer sets, or
/// no type; `storedAsHalf`, whether its data carries the "half" marker;
/// `Source` and `convert`, the kind a reader takes when the dataset's
/// marker says the other storage, and how one of its elements becomes a
/// `Value` (defined beside the generic reader, TypedData.cpp).

struct HalfData;

/// 32-bit floats; "half" data is widened exactly.
struct FloatData {
    using Value = float;
    static constexpr std::size_t elementSize = 4;
    static constexpr bool storedAsHalf = false;
    static DataType marker() { return {}; }
    using Source = HalfData;
    static Value convert(std::uint16_t bits);
};

/// 32-bit signed integers; "half" data is widened and truncated toward zero.
struct IntData {
    using Value = std::int32_t;
    static constexpr std::size_t elementSize = 4;
    static constexpr bool storedAsHalf = false;
    static DataType marker() { return {}; }
    using Source = HalfData;
    static Value convert(std::uint16_t bits);
};

/// Unsigned 16-bit integers; "half" data is widened and truncated toward
/// zero (negative values give 0).
struct UInt16Data {
    using Value = std::uint16_t;
    static constexpr std::size_t elementSize = 2;
    static constexpr bool storedAsHalf = false;
    static DataType marker() { return {}; }
    using Source = HalfData;
    static Value convert(std::uint16_t bits);
};

/// Unsigned 32-bit integers; "half" data as for UInt16Data.
struct UIntData {
    using Value = std::uint32_t;
    static constexpr std::size_t elementSize = 4;
    static constexpr bool storedAsHalf = false;
    static DataType marker() { return {}; }
    using Source = HalfData;
    static Value convert(std::uint16_t bits);
};

/// IEEE half bit patterns as unsigned 16-bit integers, marked "half"; other
/// data is read as floats and narrowed to the nearest half (ties to even).
struct HalfData {
    using Value = std::uint16_t;
    static constexpr std::size_t elementSize = 2;
    static constexpr bool storedAsHalf = true;
    static DataType marker() { return DataType(DataType::half); }
    using Source = FloatData;
    static Value convert(float value);
};

/// Bytes 0 or 1, marked "boolean"; read with `readData` only.
struct BooleanData {
    using Value = std::uint8_t;
    static constexpr std::size_t elementSize = 1;
    static constexpr bool storedAsHalf = false;
    static DataType marker() { return DataType(DataType::boolean); }
};

} // namespace lumf::detail
