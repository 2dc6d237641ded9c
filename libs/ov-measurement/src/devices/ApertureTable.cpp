/*
 * Searches a fixed aperture table by diameter or by label and builds disc apertures from the row
 * found. The searches return a pointer into the caller's table, or null; the two make functions
 * halve the diameter because DiscAperture takes a radius.
 */
#include "devices/ApertureTable.h"

#include "CaseInsensitiveText.h"

#include <ov/measurement/geometry/DiscAperture.h>

#include <cmath>

namespace ov::measurement::detail {

// The bound is exclusive and NaN matches nothing: 6.00004 equals 6.0, 6.0001 does not.
bool isSameApertureDiameter(double a, double b)
{
    return std::abs(a - b) < 5e-5;
}

const ApertureTableRow* findApertureRow(ApertureTable table, double diameterMM)
{
    for (const ApertureTableRow& row : table)
        if (isSameApertureDiameter(row.diameterMM, diameterMM))
            return &row;
    return nullptr;
}

const ApertureTableRow* findApertureRowByLabel(ApertureTable table, const std::wstring& label)
{
    for (const ApertureTableRow& row : table)
        if (equalsIgnoringCase(row.label, label))
            return &row;
    return nullptr;
}

geometry::AperturePtr makeTableAperture(ApertureTable table, double diameterMM)
{
    const ApertureTableRow* row = findApertureRow(table, diameterMM);
    // The disc keeps the diameter asked for, not the row's: 5.99996 takes the label of a 6.0 row
    // but a radius of 2.99998.
    return ov::make_not_null_shared<geometry::DiscAperture>(
        diameterMM * 0.5, row ? row->label : L"");
}

std::shared_ptr<const geometry::Aperture> makeLabelledAperture(
    ApertureTable table, const std::wstring& key)
{
    const ApertureTableRow* row = findApertureRowByLabel(table, key);
    if (!row)
        return nullptr;
    return std::make_shared<geometry::DiscAperture>(row->diameterMM * 0.5, key);
}

} // namespace ov::measurement::detail
