#pragma once

// Geometries built from the short names under which the multi-angle and
// imaging families list them ("r45as15", "r15as-45"): theta-aspecular texts,
// where a leading "r" swaps light and view. Every geometry made here has the
// illumination "M0_Incandescent".

#include <ov/measurement/GeometryFwd.h>
#include <ov/measurement/PlaneTypes.h>
#include <ov/measurement/StandardEnumerations.h>
#include <ov/measurement/geometry/SampleSource.h>

#include <cstdint>
#include <memory>
#include <string>

namespace ov::measurement::detail {

/// What a name is for; it picks the wording of the error for a name that
/// cannot be read.
enum class GeometryNameKind {
    Spectral, ///< "unknown spectral geometry name "
    Trichromatic, ///< "unknown trichromatic geometry name "
    Image, ///< "unknown image geometry name "
};

/// Throws std::runtime_error: the kind's wording, then the name (Latin-1)
/// in double quotes.
[[noreturn]] void throwUnknownGeometryName(GeometryNameKind kind, const std::wstring& name);

/// "M0_Incandescent", the light of every geometry the families make.
StandardIllumination familyIllumination();

struct LightAndView {
    geometry::Direction light;
    geometry::Direction view;
};

/// The directions a theta-aspecular name stands for; throws as
/// throwUnknownGeometryName when the name is no such text.
LightAndView readThetaAspecularName(GeometryNameKind kind, const std::wstring& name);

/// A bidirectional spot geometry of the name, through a new unnamed disc of
/// the radius (so the disc is named after its diameter).
ov::not_null<std::shared_ptr<const SpotGeometry>> makeNamedSpotGeometry(
    GeometryNameKind kind, const std::wstring& name, double apertureRadiusMM);

/// A bidirectional image geometry of the name: `sizePixel` pixels over
/// `sizeMM` millimetres.
ov::not_null<std::shared_ptr<const ImageGeometry>> makeNamedImageGeometry(const std::wstring& name,
    const ov::SizeT<std::uint64_t>& sizePixel, const ov::SizeT<double>& sizeMM);

} // namespace ov::measurement::detail
