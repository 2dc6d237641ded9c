/*
 * Tests the behaviour that concrete geometries get from Geometry and SpotGeometry: matching by
 * name, comparing illuminations, replacing properties and answering for a single spot. A minimal
 * subclass supplies one fixed direction as both emitter and pickup, so the results come from the
 * base classes. An illumination is a variant holding either a standard or a spectrum, and the
 * comparison tests cover both alternatives and their mixtures. The last test covers the blank
 * object made with an unarchiving key.
 */
#include "GeometryTestSupport.h"

#include <ov/measurement/SpotGeometry.h>
#include <ov/measurement/geometry/DiscAperture.h>
#include <ov/measurement/geometry/SingleDirection.h>
#include <ov/serialization/UnarchivingKey.h>

#include <gtest/gtest.h>

namespace {

using namespace ov::measurement;
using geometry::DiscAperture;
using geometry::SingleDirection;

/// A spot geometry that keeps every decision of the base classes.
class PlainSpotGeometry final : public SpotGeometry {
public:
    PlainSpotGeometry(const std::wstring& name, Illumination illumination)
        : SpotGeometry(
            ov::make_not_null_shared<DiscAperture>(2.0, L""), name, std::move(illumination))
    {
    }
    // The base is left blank, but m_source still gets its default direction from the member
    // initialiser.
    explicit PlainSpotGeometry(const ov::serialization::UnarchivingKey& key)
        : SpotGeometry(key)
    {
    }

    // Overriding this overload hides the base overload that takes a row and a column. The using
    // declarations below bring it back, and the pixel test needs it to call getEmitter(5, 7) on
    // this type.
    geometry::SampleSourcePtr getEmitter() const override { return m_source; }
    geometry::SampleSourcePtr getPickup() const override { return m_source; }
    using SpotGeometry::getEmitter;
    using SpotGeometry::getPickup;
    // The copy shares m_source with the original, since copying the pointer does not copy the
    // direction.
    ov::not_null<std::shared_ptr<Geometry>> clone() const override
    {
        return ov::make_not_null_shared<PlainSpotGeometry>(*this);
    }

private:
    geometry::SingleDirectionPtr m_source = ov::make_not_null_shared<SingleDirection>(0.0, 0.0);
};

using ov::measurement::testing::daylight;

ov::Spectrum spectrumOfValues(
    std::initializer_list<float> wavelengths, std::initializer_list<float> values)
{
    return ov::Spectrum { wavelengths, values };
}

TEST(Geometry, NameIsKnownWithoutRegardToCase)
{
    const PlainSpotGeometry geometry(L"direct/0", daylight);
    struct Case {
        std::wstring text;
        bool known;
    };
    // Case is the one difference tolerated: a trailing blank already makes the name unknown.
    const Case cases[] = {
        { L"direct/0", true },
        { L"DIRECT/0", true },
        { L"Direct/0", true },
        { L"direct/0 ", false },
        { L"direct/1", false },
        { L"", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(geometry.isKnownBy(c.text), c.known) << std::string(c.text.begin(), c.text.end());
}

TEST(Geometry, SameGeometryNeedsKnownNameAndSameIllumination)
{
    struct Case {
        const char* what;
        std::wstring otherName;
        Illumination mine, theirs;
        bool same;
    };
    const ov::Spectrum reference = spectrumOfValues({ 400, 500, 600 }, { 0.1f, 0.5f, 0.9f });
    // Values and wavelengths have different tolerances. A value that is off by 1e-6 separates two
    // spectra, while a wavelength may be off by 0.04 nm but not by 0.2 nm. Two unset illuminations
    // count as the same, and a standard does not match a spectrum in either order.
    const Case cases[] = {
        { "names differ in case", L"DIRECT/0", daylight, daylight, true },
        { "other name", L"direct/1", daylight, daylight, false },
        { "one illumination unset", L"direct/0", daylight, StandardIllumination(), false },
        { "both unset", L"direct/0", StandardIllumination(), StandardIllumination(), true },
        { "other standard", L"direct/0", daylight, StandardIllumination(L"Flash"), false },
        { "same unknown standard", L"direct/0", StandardIllumination(L"Sun"),
            StandardIllumination(L"Sun"), true },
        { "identical spectra", L"direct/0", reference, reference, true },
        { "value off by 1e-6", L"direct/0", reference,
            spectrumOfValues({ 400, 500, 600 }, { 0.1f, 0.500001f, 0.9f }), false },
        { "wavelength off by 0.04 nm", L"direct/0", reference,
            spectrumOfValues({ 400.04f, 500, 600 }, { 0.1f, 0.5f, 0.9f }), true },
        { "wavelength off by 0.2 nm", L"direct/0", reference,
            spectrumOfValues({ 400.2f, 500, 600 }, { 0.1f, 0.5f, 0.9f }), false },
        { "fewer wavelengths", L"direct/0", reference,
            spectrumOfValues({ 400, 500 }, { 0.1f, 0.5f }), false },
        { "standard and spectrum", L"direct/0", daylight, reference, false },
        { "spectrum and standard", L"direct/0", reference, daylight, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PlainSpotGeometry mine(L"direct/0", c.mine);
        const PlainSpotGeometry theirs(c.otherName, c.theirs);
        EXPECT_EQ(mine.isSameGeometry(theirs), c.same);
        // Illumination is compared without the name. The "other name" case is therefore the one
        // where the geometries differ although their illuminations agree.
        EXPECT_EQ(mine.hasSameIllumination(theirs), c.same || c.otherName == L"direct/1");
    }
}

TEST(Geometry, NameAndIlluminationCanBeReplaced)
{
    PlainSpotGeometry geometry(L"first", daylight);
    geometry.setName(L"second");
    geometry.setIllumination(spectrumOfValues({ 500 }, { 1 }));
    EXPECT_EQ(geometry.getName(), L"second");
    // Index 1 is the spectrum alternative. The check has to stop the test on failure, because
    // std::get throws for the wrong alternative.
    ASSERT_EQ(geometry.getIllumination().index(), 1u);
    EXPECT_EQ(std::get<ov::Spectrum>(geometry.getIllumination()).wavelengths[0], 500.0f);
    // getStandard is about the standard geometry, not the illumination, so it is unset for this
    // plain geometry.
    EXPECT_FALSE(geometry.getStandard().isSet());
}

TEST(SpotGeometry, AnswersForItsOneSpotWhateverThePixel)
{
    const PlainSpotGeometry geometry(L"spot", daylight);
    EXPECT_EQ(geometry.getRows(), 1u);
    EXPECT_EQ(geometry.getColumns(), 1u);
    EXPECT_TRUE(geometry.hasSpatiallyConstantEmitter());
    EXPECT_TRUE(geometry.hasSpatiallyConstantPickup());
    // Pixel (5, 7) lies outside the single row and column, yet it is answered with the same object
    // as the call without a pixel.
    EXPECT_EQ(geometry.getAperture(5, 7).get(), geometry.getAperture().get());
    EXPECT_EQ(geometry.getEmitter(5, 7).get(), geometry.getEmitter().get());
    EXPECT_EQ(geometry.getPickup(5, 7).get(), geometry.getPickup().get());
    // The disc is built from its radius, 2.0, hence the diameter of 4.0.
    EXPECT_EQ(geometry.getApertureDiameter(), 4.0);
    // The two geometries own separate disc objects, so the comparison goes by the aperture's
    // properties and not by identity.
    EXPECT_TRUE(geometry.hasSameAperture(PlainSpotGeometry(L"other", daylight)));
}

TEST(SpotGeometry, ArchiveFormIsBlankUntilFilled)
{
    const PlainSpotGeometry blank(ov::serialization::UnarchivingKeyForTesting::make());
    EXPECT_EQ(blank.getName(), L"");
    EXPECT_EQ(blank.getApertureDiameter(), 0.0);
    // A blank geometry does not match even itself by aperture, although its diameter can be read
    // as 0.
    EXPECT_FALSE(blank.hasSameAperture(blank));
    ASSERT_EQ(blank.getIllumination().index(), 0u);
    EXPECT_FALSE(std::get<StandardIllumination>(blank.getIllumination()).isSet());
}

} // namespace
