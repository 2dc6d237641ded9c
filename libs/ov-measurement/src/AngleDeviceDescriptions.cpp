/*
 * Gives single-angle and multi-angle device descriptions the same default aperture, a 4 mm disc.
 * The text argument is ignored, and a new aperture object is made on every call.
 */
#include <ov/measurement/MultiAngleDeviceDescription.h>
#include <ov/measurement/SingleAngleDeviceDescription.h>

#include <ov/measurement/geometry/DiscAperture.h>

namespace ov::measurement {

namespace {

// Angle instruments that report no aperture size measure through the usual
// 4 mm port.
std::shared_ptr<const geometry::Aperture> makeFourMillimetreDisc()
{
    // 2.0 is half of the 4 mm diameter; the disc carries an empty name.
    return std::make_shared<geometry::DiscAperture>(2.0, L"");
}

} // namespace

SingleAngleDeviceDescription::~SingleAngleDeviceDescription() = default;

std::shared_ptr<const geometry::Aperture> SingleAngleDeviceDescription::createDefaultAperture(
    const std::wstring&) const
{
    return makeFourMillimetreDisc();
}

MultiAngleDeviceDescription::~MultiAngleDeviceDescription() = default;

std::shared_ptr<const geometry::Aperture> MultiAngleDeviceDescription::createDefaultAperture(
    const std::wstring&) const
{
    return makeFourMillimetreDisc();
}

} // namespace ov::measurement
