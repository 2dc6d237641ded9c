#pragma once

#include <ov/measurement/archive/RecordFwd.h>
#include <ov/serialization/Archiver.h>
#include <ov/serialization/Unarchiver.h>

#include <cstdint>

namespace ov::measurement::archive {

/// The record of a base part without archived fields (apertures, sample
/// sources, any measurement): version 1 and an empty body. A reader checks
/// the byte count at once, so a body where none belongs is refused.
inline constexpr std::int32_t emptyPartVersion = 1;

inline void writeEmptyPart(ov::serialization::Archiver& out)
{
    out.writeRecord(emptyPartVersion, [] {});
}

inline void readEmptyPart(ov::serialization::Unarchiver& in)
{
    in.readRecord(emptyPartVersion, [](std::int32_t) {});
}

/// T's whole record through its Record specialisation.
template <typename T>
ov::serialization::Archiver& writeRecordOf(ov::serialization::Archiver& out, const T& object)
{
    Record<T>::write(out, object);
    return out;
}

template <typename T>
ov::serialization::Unarchiver& readRecordOf(ov::serialization::Unarchiver& in, T& object)
{
    Record<T>::read(in, object);
    return in;
}

/// The record of a class that adds no archived field to its base: version
/// 1 around the base's record.
template <typename T, typename Base> struct FrameAroundBase {
    static constexpr std::int32_t version = 1;

    static void write(ov::serialization::Archiver& out, const T& object)
    {
        out.writeRecord(version, [&] { writeRecordOf<Base>(out, object); });
    }
    static void read(ov::serialization::Unarchiver& in, T& object)
    {
        in.readRecord(version, [&](std::int32_t) { readRecordOf<Base>(in, object); });
    }
};

} // namespace ov::measurement::archive
