/*
 * Tests the factors that convert between gloss value, reflectance factor and radiance. Gloss
 * factors come from the Fresnel reflectance of a black glass standard at the angle of the light,
 * and reflectance factors from the Lambertian flux of the emitter. An independent Fresnel
 * calculation confirms the expected numbers first, then the converters are compared with them. The
 * remaining tests cover which geometries are accepted and how a factor is applied to values and
 * spectra.
 */
#include <ov/measurement/SampleConversion.h>

#include "GlossStandard.h"
#include "ModelTestSupport.h"

#include <ov/measurement/geometry/SingleDirection.h>
#include <ov/serialization/UnarchivingKey.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using namespace ov::measurement;
using namespace ov::measurement::model_testing;
using geometry::Direction;
using geometry::SingleDirection;

/// Fresnel reflectance for unpolarised light from air onto glass of index
/// n, from the angles of incidence and refraction (double precision).
double fresnelReflectance(double incidenceDegrees, double n)
{
    const double incidence = incidenceDegrees * std::numbers::pi / 180;
    // At normal incidence both ratios below become 0 / 0, so the limit is used instead: for n =
    // 1.567 it is (0.567 / 2.567)² = 0.048788.
    if (incidenceDegrees == 0)
        return std::pow((n - 1) / (n + 1), 2);
    // Snell's law with air as index 1. For 60 degrees and n = 1.567 the refraction angle is about
    // 33.55 degrees, the squared ratios are about 0.1992 and 0.0010, and their mean is 0.1001.
    const double refraction = std::asin(std::sin(incidence) / n);
    const double perpendicular
        = std::sin(incidence - refraction) / std::sin(incidence + refraction);
    const double parallel = std::tan(incidence - refraction) / std::tan(incidence + refraction);
    return (perpendicular * perpendicular + parallel * parallel) / 2;
}

TEST(GlossConversion, FollowsTheFresnelReflectanceOfTheBlackGlassStandard)
{
    struct Case {
        double angle;
        double reflectance;
    };
    for (const Case& c : { Case { 0, 0.048788 }, Case { 20, 0.049078 }, Case { 60, 0.100056 },
             Case { 85, 0.619148 } }) {
        EXPECT_NEAR(fresnelReflectance(c.angle, 1.567), c.reflectance, 2e-6)
            << c.angle << " degrees";

        const SingleDirection light(c.angle, 0.0);
        // Gloss 100 corresponds to the reflectance of the standard, so the factor is a hundredth
        // of it: at 60 degrees about 0.00100056 per gloss unit.
        EXPECT_NEAR(GlossValueToRadiance(light).factor() * 100, c.reflectance, 2e-6)
            << c.angle << " degrees";
        EXPECT_NEAR(
            GlossValueToRadiance(*glossGeometry(c.angle)).factor() * 100, c.reflectance, 2e-6)
            << c.angle << " degrees";
        EXPECT_FLOAT_EQ(
            RadianceToGlossValue(light).factor(), 1.0f / GlossValueToRadiance(light).factor())
            << c.angle << " degrees";
    }
}

TEST(GlossConversion, GrazingLightIsFullyReflected)
{
    // This light is about 0.3 degrees above the surface, where the Fresnel formula would still
    // give about 0.97. The exact result of 1 / 100 shows that such directions are treated as fully
    // reflected.
    EXPECT_EQ(GlossValueToRadiance(SingleDirection(Direction { 0.99998, 0, 0.005 })).factor(),
        1.0f / 100.0f);
    EXPECT_EQ(gloss_standard::reflectance(Direction { 1, 0, 0 }), 1.0f);
    // A direction pointing below the surface gets the same full reflectance.
    EXPECT_EQ(gloss_standard::reflectance(Direction { 0, 0, -1 }), 1.0f);
}

TEST(GlossConversion, AcceptsOnlySpecularSingleDirectionPairs)
{
    const double light = 60 * std::numbers::pi / 180;
    // Builds a view on the far side of the normal from the light, with the deviation added to the
    // mirror angle; 0 is exactly specular.
    const auto viewAway = [&](double deviationDegrees) {
        const double view = light + deviationDegrees * std::numbers::pi / 180;
        return SingleDirection(Direction { -std::sin(view), 0, std::cos(view) });
    };
    const SingleDirection emitter(60.0, 0.0);

    // The function hands back the emitter it was given, so the address has to match. A deviation
    // of 1 degree still passes and 2 degrees does not.
    EXPECT_EQ(&gloss_standard::checkedLight(emitter, viewAway(0)), &emitter);
    EXPECT_EQ(&gloss_standard::checkedLight(emitter, viewAway(1)), &emitter);
    EXPECT_THROW(gloss_standard::checkedLight(emitter, viewAway(2)), std::runtime_error);
    // Comparisons with NaN are false, so the check has to be phrased so that an undefined angle
    // ends in rejection.
    EXPECT_THROW(gloss_standard::checkedLight(emitter, SingleDirection(Direction { NAN, 0, 0.5 })),
        std::runtime_error);
    // A source that is not a single direction is refused on either side, whatever its flux.
    EXPECT_THROW(gloss_standard::checkedLight(FluxSource(1), viewAway(0)), std::runtime_error);
    EXPECT_THROW(gloss_standard::checkedLight(emitter, FluxSource(1)), std::runtime_error);

    // A blank gloss geometry has zero directions: nothing is specular there.
    const GlossGeometry blank(ov::serialization::UnarchivingKeyForTesting::make());
    try {
        // The braces matter: with parentheses this statement would declare a new variable named
        // blank instead of converting the geometry.
        GlossValueToRadiance { blank };
        FAIL() << "a blank gloss geometry was accepted";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "invalid gloss geometry");
    }
    EXPECT_THROW(RadianceToGlossValue { blank }, std::runtime_error);
}

TEST(ReflectanceConversion, ScalesByTheLambertianFluxOfTheEmitter)
{
    const SingleDirection source(30.0, 0.0);
    const double flux = source.getIdealLambertianRadiantFlux();
    const RadianceToReflectanceFactor toReflectance(source);
    const ReflectanceFactorToRadiance toRadiance(source);

    EXPECT_EQ(toReflectance.factor(), static_cast<float>(1.0 / flux));
    EXPECT_EQ(toRadiance.factor(), static_cast<float>(flux));
    // The two factors are rounded to float separately, so their product is only close to 1.
    EXPECT_NEAR(toReflectance.factor() * toRadiance.factor(), 1.0f, 2e-7f);

    const FluxSpotGeometry spot(2.0, L"spot");
    EXPECT_EQ(RadianceToReflectanceFactor(spot).factor(), 0.5f);
    EXPECT_EQ(ReflectanceFactorToRadiance(spot).factor(), 2.0f);
}

TEST(SampleConversion, ConvertsValuesAndSpectra)
{
    // The source is a temporary that is gone after this statement, so the conversion must not
    // refer to it later.
    const ReflectanceFactorToRadiance doubling(FluxSource(2.0));
    float value = 1.5f;
    doubling.convert(value);
    EXPECT_EQ(value, 3.0f);
    EXPECT_EQ(doubling.converted(0.25f), 0.5f);

    const ov::Spectrum input = spectrum(400, 10, { 1, 2, 3 });
    // converted leaves its input alone and returns a new spectrum, while convert further down
    // changes its argument. Only values are scaled, never wavelengths.
    const ov::Spectrum output = doubling.converted(input);
    EXPECT_EQ(input.values, (std::vector<float> { 1, 2, 3 }));
    EXPECT_EQ(output.values, (std::vector<float> { 2, 4, 6 }));
    EXPECT_EQ(output.wavelengths, input.wavelengths);

    ov::Spectrum inPlace = input;
    doubling.convert(inPlace);
    EXPECT_EQ(inPlace.values, output.values);
    EXPECT_EQ(inPlace.wavelengths, input.wavelengths);
}

} // namespace
