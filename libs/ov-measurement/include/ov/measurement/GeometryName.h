#pragma once

#include <ov/measurement/Export.h>
#include <ov/measurement/geometry/SampleSource.h>

#include <optional>
#include <string>
#include <utility>

namespace ov::measurement {

/// A text that may name a geometry, read once in every form a geometry can
/// be known by: a lookup over many geometries hands each of them this object
/// instead of the text, so the text is parsed once per lookup, not once per
/// geometry.
///
/// Immutable after construction and safe to share between threads.
class OV_MEASUREMENT_EXPORT GeometryName {
public:
    using Direction = geometry::Direction;
    struct Directions {
        Direction light;
        Direction view;
    };

    explicit GeometryName(std::wstring text);

    const std::wstring& getText() const { return m_text; }
    /// Light and view of the theta-aspecular form ("45as15"), else of the
    /// polar form ("view theta, view phi, light theta, light phi"); none when
    /// the text is neither.
    const std::optional<Directions>& getDirections() const { return m_directions; }
    /// Light and view angle in degrees of the annular form ("45/0").
    const std::optional<std::pair<double, double>>& getAnnularAngles() const
    {
        return m_annularAngles;
    }
    /// The number the text begins with ("60" or "60°"), white space and one
    /// "+" before it skipped.
    const std::optional<double>& getLeadingNumber() const { return m_leadingNumber; }

private:
    std::wstring m_text;
    std::optional<Directions> m_directions;
    std::optional<std::pair<double, double>> m_annularAngles;
    std::optional<double> m_leadingNumber;
};

} // namespace ov::measurement
