/*
 * Reads and writes typed datasets, converting between half and the other numeric kinds where the
 * stored marker differs from the kind asked for. `readTyped` compares the two, then either reads
 * directly or reads the source type and applies the kind's `convert`. Conversions from half all
 * pass through float.
 */
#include "TypedData.h"

#include <lumf/node/LumfBaseNode.h>

#include "IntTruncation.h"

#include <ov/image/Half.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace lumf::detail {

namespace {

// `setBits` takes the pattern as it is; building a half from the integer would convert its numeric
// value instead.
float widenHalf(std::uint16_t bits)
{
    Imath::half value;
    value.setBits(bits);
    return float(value);
}

} // namespace

float FloatData::convert(std::uint16_t bits)
{
    return widenHalf(bits);
}

std::int32_t IntData::convert(std::uint16_t bits)
{
    return truncateToInt(widenHalf(bits));
}

std::uint16_t UInt16Data::convert(std::uint16_t bits)
{
    return truncateToUnsigned<std::uint16_t>(widenHalf(bits));
}

std::uint32_t UIntData::convert(std::uint16_t bits)
{
    return truncateToUnsigned<std::uint32_t>(widenHalf(bits));
}

// Gives the bit pattern, not a number: 1.0f becomes 0x3C00. Values beyond the half range become
// infinity.
std::uint16_t HalfData::convert(float value)
{
    return Imath::half(value).bits();
}

template <typename Kind>
bool readTyped(const LumfBaseNode& node, const std::string& name, typename Kind::Value* buffer,
    std::uint64_t count)
{
    using Value = typename Kind::Value;
    // True when both are half or neither is; any marker other than half counts as the non-half
    // storage.
    if ((node.getDataType(name) == DataType::half) == Kind::storedAsHalf)
        return node.readData(name, buffer, count, NativeType<Value>::id());
    using Source = typename Kind::Source::Value;
    if constexpr (sizeof(Value) >= sizeof(Source)) {
        // The source elements are read into the back of the caller's buffer
        // and converted front to back: value i ends before source i + 1
        // begins, so no source is overwritten before it is read and no
        // second buffer is needed.
        auto* bytes = reinterpret_cast<unsigned char*>(buffer);
        // With 4-byte values, 2-byte sources and a count of 3, the sources start at byte 6. Value
        // 1 then fills bytes 4 to 7, over source 0, which is already used, while source 2 waits at
        // byte 10.
        unsigned char* sources = bytes + (sizeof(Value) - sizeof(Source)) * count;
        if (!node.readData(name, sources, count, NativeType<Source>::id()))
            return false;
        for (std::uint64_t i = 0; i < count; ++i) {
            Source source;
            // Copied out before the write because the last value covers its own source; `memcpy`
            // also avoids accessing the buffer through a pointer of the wrong type.
            std::memcpy(&source, sources + sizeof(Source) * i, sizeof source);
            const Value value = Kind::convert(source);
            std::memcpy(bytes + sizeof(Value) * i, &value, sizeof value);
        }
        return true;
    } else {
        // The sources are larger than the values, so they would not fit the caller's buffer. That
        // buffer stays untouched when this read fails.
        std::vector<Source> sources(count);
        if (!node.readData(name, sources.data(), count, NativeType<Source>::id()))
            return false;
        std::transform(sources.begin(), sources.end(), buffer, Kind::convert);
        return true;
    }
}

template <typename Kind>
bool writeTyped(LumfBaseNode& node, const std::string& name, const typename Kind::Value* values,
    int rank, const std::uint64_t* dims)
{
    const bool written = node.writeData(
        name, values, NativeType<typename Kind::Value>::id(), Kind::elementSize, rank, dims);
    const bool typed = node.setDataType(name, Kind::marker());
    return written && typed;
}

// The templates are defined only in this source file, so a kind used elsewhere needs its
// instantiation here or the program does not link.
template bool readTyped<FloatData>(
    const LumfBaseNode&, const std::string&, FloatData::Value*, std::uint64_t);
template bool readTyped<IntData>(
    const LumfBaseNode&, const std::string&, IntData::Value*, std::uint64_t);
template bool readTyped<UInt16Data>(
    const LumfBaseNode&, const std::string&, UInt16Data::Value*, std::uint64_t);
template bool readTyped<UIntData>(
    const LumfBaseNode&, const std::string&, UIntData::Value*, std::uint64_t);
template bool readTyped<HalfData>(
    const LumfBaseNode&, const std::string&, HalfData::Value*, std::uint64_t);

template bool writeTyped<HalfData>(
    LumfBaseNode&, const std::string&, const HalfData::Value*, int, const std::uint64_t*);
template bool writeTyped<BooleanData>(
    LumfBaseNode&, const std::string&, const BooleanData::Value*, int, const std::uint64_t*);

} // namespace lumf::detail
