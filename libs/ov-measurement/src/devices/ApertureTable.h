#pragma once

// The fixed aperture tables of the instrument families: nominal diameters
// with their labels ("SAV", "MAV", ...). Diameters given by a measurement
// match a row within 5e-5 mm; labels match without regard to case.

#include <ov/measurement/GeometryFwd.h>

#include <memory>
#include <span>
#include <string>

namespace ov::measurement::detail {

struct ApertureTableRow {
    double diameterMM;
    const wchar_t* label;
};

using ApertureTable = std::span<const ApertureTableRow>;

/// Two aperture diameters (mm) are the same for the families' lookups.
bool isSameApertureDiameter(double a, double b);

/// The first row of the diameter, or null.
const ApertureTableRow* findApertureRow(ApertureTable table, double diameterMM);
/// The first row whose label equals `label` without regard to case, or null.
const ApertureTableRow* findApertureRowByLabel(ApertureTable table, const std::wstring& label);

/// A disc of the diameter, named with its row's label; unnamed (so named
/// after its diameter) when no row has the diameter.
geometry::AperturePtr makeTableAperture(ApertureTable table, double diameterMM);
/// A disc of the diameter of the row labelled `key` (without regard to
/// case), named with `key` as given; empty when no row has that label.
std::shared_ptr<const geometry::Aperture> makeLabelledAperture(
    ApertureTable table, const std::wstring& key);

} // namespace ov::measurement::detail
