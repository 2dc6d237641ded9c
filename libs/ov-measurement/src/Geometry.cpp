/*
 * Provides the base behaviour of measurement geometries: a name, an illumination, and comparison
 * by both. Lookups by text build a GeometryName and go to the other isKnownBy overload, which
 * derived classes can widen. Renaming also raises a process-wide counter, by which remembered name
 * lookups can notice that they are out of date.
 */
#include <ov/measurement/Geometry.h>

#include <ov/measurement/GeometryName.h>

#include "CaseInsensitiveText.h"
#include "GeometryRenames.h"

#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ov::measurement {

namespace {

/// x and y agree at `scale` when x * scale + 0.5 and y * scale + 0.5, in
/// single precision, have the same integer part.
bool agreeAtScale(float x, float y, float scale)
{
    // At scale 10, 400.02 and 400.04 become 4000.7 and 4000.9 and agree, while 400.06 becomes
    // 4001.1 and differs from both. Closeness alone is thus not enough: the values must fall into
    // the same step.
    return std::trunc(x * scale + 0.5f) == std::trunc(y * scale + 0.5f);
}

bool allAgree(const std::vector<float>& a, const std::vector<float>& b, float scale)
{
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!agreeAtScale(a[i], b[i], scale))
            return false;
    return true;
}

bool sameSpectrum(const ov::Spectrum& a, const ov::Spectrum& b)
{
    // The sizes are checked first because allAgree indexes b with the length of a.
    return a.values.size() == b.values.size() && a.wavelengths.size() == b.wavelengths.size()
        && allAgree(a.values, b.values, 1e8f) && allAgree(a.wavelengths, b.wavelengths, 10.0f);
}

} // namespace

Geometry::Geometry(const std::wstring& name, const Illumination& illumination)
    : m_name(name)
    , m_illumination(illumination)
{
}

Geometry::Geometry(const ov::serialization::UnarchivingKey&)
{
}

Geometry::~Geometry() = default;

std::wstring Geometry::getName() const
{
    return m_name;
}

namespace {

std::atomic<std::uint64_t> renames { 0 };

} // namespace

std::uint64_t detail::geometryRenameCount()
{
    return renames.load(std::memory_order_acquire);
}

void Geometry::setName(const std::wstring& name)
{
    m_name = name;
    // Counted after the name is stored, even if the text is unchanged. The release pairs with the
    // acquire in geometryRenameCount.
    renames.fetch_add(1, std::memory_order_release);
}

bool Geometry::isKnownBy(const std::wstring& text) const
{
    return isKnownBy(GeometryName(text));
}

bool Geometry::isKnownBy(const GeometryName& name) const
{
    return detail::equalsIgnoringCase(name.getText(), getName());
}

Illumination Geometry::getIllumination() const
{
    return m_illumination;
}

void Geometry::setIllumination(Illumination illumination)
{
    m_illumination = std::move(illumination);
}

StandardGeometry Geometry::getStandard() const
{
    return {};
}

bool Geometry::isSameGeometry(const Geometry& other) const
{
    return other.isKnownBy(getName()) && hasSameIllumination(other);
}

bool Geometry::hasSameIllumination(const Geometry& other) const
{
    const Illumination mine = getIllumination();
    const Illumination theirs = other.getIllumination();
    if (const auto* a = std::get_if<StandardIllumination>(&mine))
        if (const auto* b = std::get_if<StandardIllumination>(&theirs))
            return *a == *b;
    if (const auto* a = std::get_if<ov::Spectrum>(&mine))
        if (const auto* b = std::get_if<ov::Spectrum>(&theirs))
            return sameSpectrum(*a, *b);
    // Any pairing other than two standard illuminations or two spectra counts as different.
    return false;
}

} // namespace ov::measurement
