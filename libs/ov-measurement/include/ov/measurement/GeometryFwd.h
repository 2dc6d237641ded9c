/*
 * Declares the geometry classes without defining them, so headers can name them in pointers and
 * references and leave out the full definitions. The aliases share ownership of const objects;
 * code that dereferences one needs the header that defines its class.
 */
#pragma once

#include <ov/base/NotNull.h>

#include <memory>

namespace ov::measurement {

namespace geometry {

class SampleSource;
class SingleDirection;
class IdealAnnularIllumination;
class IdealDiffuseIllumination;

class Aperture;
class DiscAperture;
class RectangularAperture;

using SampleSourcePtr = ov::not_null<std::shared_ptr<const SampleSource>>;
using SingleDirectionPtr = ov::not_null<std::shared_ptr<const SingleDirection>>;
using IdealDiffuseIlluminationPtr = ov::not_null<std::shared_ptr<const IdealDiffuseIllumination>>;
using AperturePtr = ov::not_null<std::shared_ptr<const Aperture>>;
using RectangularAperturePtr = ov::not_null<std::shared_ptr<const RectangularAperture>>;

} // namespace geometry

class GeometryName;

namespace serialization_detail {
class UninitializedAperture;
}

// GeometryPtr points to const, so setName and setIllumination can't be called through it.
class Geometry;
class SpotGeometry;
class ImageGeometry;
class BidirectionalGeometry;
class BidirectionalSpotGeometry;
class GlossGeometry;
class SphereGeometry;

using GeometryPtr = ov::not_null<std::shared_ptr<const Geometry>>;

} // namespace ov::measurement
