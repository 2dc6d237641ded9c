#pragma once

#include "StreamTestSupport.h"

#include <ov/color/SpectrumMaps.h>
#include <ov/measurement/BidirectionalSpotGeometry.h>
#include <ov/measurement/GlossGeometry.h>
#include <ov/measurement/Illumination.h>
#include <ov/measurement/archive/PolymorphicTypesSerialization.h>
#include <ov/measurement/geometry/DiscAperture.h>

#include <cstdint>
#include <memory>
#include <string>

/// Small measurement objects and the round trip through the library's
/// strategy, for the record tests.
namespace ov::measurement::archive::testing {

using ov::serialization::testing::archived;
using ov::serialization::testing::Bytes;
using ov::serialization::testing::bytes;
using ov::serialization::testing::concat;
using ov::serialization::testing::expectArchiveError;
using ov::serialization::testing::expectThrowWithMessage;
using ov::serialization::testing::f32;
using ov::serialization::testing::f64;
using ov::serialization::testing::failsOnlyAsArchiveError;
using ov::serialization::testing::le;
using ov::serialization::testing::readerOf;
using ov::serialization::testing::record;
using ov::serialization::testing::u32;
using ov::serialization::testing::u64;
using ov::serialization::testing::wideText;

inline std::shared_ptr<const ov::serialization::ArchivingStrategy> strategy()
{
    static const auto shared = PolymorphicTypesSerialization::getStrategy();
    return shared;
}

/// The bytes of `pointer` (isNull flag, type index, record) with the
/// library's strategy.
template <typename Pointer> Bytes writePointer(const Pointer& pointer)
{
    return archived(strategy(), [&](ov::serialization::Archiver& out) { out << pointer; });
}

/// Reads a pointer of type Pointer from exactly `data`.
template <typename Pointer> Pointer readPointer(const Bytes& data)
{
    ov::serialization::Unarchiver in = readerOf(strategy(), data);
    Pointer pointer;
    in >> pointer;
    EXPECT_EQ(in.getByteLimit(), 0) << "every byte is read";
    return pointer;
}

/// Writes and reads back through a pointer of the same declared type.
template <typename T> std::shared_ptr<const T> roundTrip(const std::shared_ptr<const T>& object)
{
    return readPointer<std::shared_ptr<const T>>(writePointer(object));
}

inline ov::Spectrum spectrumOf(
    std::initializer_list<float> wavelengths, std::initializer_list<float> values)
{
    return ov::Spectrum { wavelengths, values };
}

inline Illumination standardIllumination(StandardIllumination::value_type value)
{
    return StandardIllumination(value);
}

/// A spot geometry lit at 45 degrees, seen at the aspecular angle, through
/// a 3 mm disc.
inline ov::not_null<std::shared_ptr<BidirectionalSpotGeometry>> archivedSpotGeometry(
    const std::wstring& name = L"45as15", double aspecular = 15)
{
    return BidirectionalSpotGeometry::fromThetaAspecularCoordinates(45, aspecular, 0,
        ov::make_not_null_shared<geometry::DiscAperture>(1.5, L"3 mm"), name,
        standardIllumination(StandardIllumination::M1_Daylight));
}

inline ov::not_null<std::shared_ptr<GlossGeometry>> glossGeometry()
{
    return GlossGeometry::fromGlossAngle(60,
        ov::make_not_null_shared<geometry::DiscAperture>(4.5, L""), L"",
        spectrumOf({ 400, 700 }, { 0.5f, 1.5f }));
}

} // namespace ov::measurement::archive::testing
