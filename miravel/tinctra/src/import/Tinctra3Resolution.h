#pragma once

#include <miravel/tinctra/reader/Tinctra3.h>

#include <ov/measurement/GeometryFwd.h>
#include <ov/measurement/Illumination.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace ov::measurement {
class FixedGeometryDeviceDescription;
}

// The loose statements of version-3 colour specifications in the terms of
// the measurement model. Nothing here throws for bad content: a null result
// comes with a log record where one is due, and the caller logs the failure
// of the specification.

namespace MIRAVEL::tinctra {

/// The number a text starts with (after blanks and at most one '+'), and
/// whether nothing follows it; none when no number starts the text.
std::optional<std::pair<double, bool>> leadingNumber(const std::wstring& text);

/// The instrument's aperture of that name (ignoring case), else the text as
/// a diameter, else the instrument's default for the text, else the one
/// aperture all its geometries share; null when none of these works.
std::shared_ptr<const ov::measurement::geometry::Aperture> resolveAperture(
    const ov::measurement::FixedGeometryDeviceDescription& instrument, const std::wstring& text);
/// A disc of the diameter the text starts with: unnamed when the text is
/// only the number, named by the text otherwise.
std::shared_ptr<const ov::measurement::geometry::DiscAperture> apertureFromText(
    const std::wstring& text);
std::shared_ptr<const ov::measurement::geometry::Aperture> commonGeometryAperture(
    const ov::measurement::FixedGeometryDeviceDescription& instrument);

std::shared_ptr<ov::measurement::Geometry> createSphereGeometry(
    int sphereKind, const ov::measurement::geometry::AperturePtr& aperture, int measurementType);
std::shared_ptr<ov::measurement::Geometry> createSingleAngleGeometry(
    const v3::SingleAngle& angle, const ov::measurement::geometry::AperturePtr& aperture);
std::shared_ptr<ov::measurement::Geometry> createMultiAngleGeometry(
    const v3::MultiAngle& angles, const ov::measurement::geometry::AperturePtr& aperture);

ov::measurement::Illumination deviceIllumination(const v3::Device& device);

} // namespace MIRAVEL::tinctra
