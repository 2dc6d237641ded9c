/*
 * Provides a geometry for unarchiving that has no parts: asking for emitter, pickup or aperture
 * throws std::out_of_range, and cloning throws std::runtime_error. The overloads with a position
 * forward to those without.
 */
#include <ov/measurement/UninitializedGeometry.h>

#include <stdexcept>

namespace ov::measurement::serialization_detail {

namespace {

// Being marked noreturn, it lets the accessors end with this call although they have a return type
// and no return statement.
[[noreturn]] void throwNoEmitter()
{
    throw std::out_of_range("no emitter");
}

} // namespace

UninitializedGeometry::UninitializedGeometry(const ov::serialization::UnarchivingKey& key)
    : Geometry(key)
{
}

geometry::SampleSourcePtr UninitializedGeometry::getEmitter(std::uint64_t, std::uint64_t) const
{
    return getEmitter();
}

geometry::SampleSourcePtr UninitializedGeometry::getEmitter() const
{
    throwNoEmitter();
}

geometry::SampleSourcePtr UninitializedGeometry::getPickup(std::uint64_t, std::uint64_t) const
{
    return getPickup();
}

geometry::SampleSourcePtr UninitializedGeometry::getPickup() const
{
    throwNoEmitter();
}

geometry::AperturePtr UninitializedGeometry::getAperture(std::uint64_t, std::uint64_t) const
{
    return getAperture();
}

geometry::AperturePtr UninitializedGeometry::getAperture() const
{
    throwNoEmitter();
}

ov::not_null<std::shared_ptr<Geometry>> UninitializedGeometry::clone() const
{
    throw std::runtime_error("must not be cloned");
}

} // namespace ov::measurement::serialization_detail
