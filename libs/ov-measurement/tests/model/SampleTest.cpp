/*
 * Checks samples of the three colour kinds (spectral, trichromatic and integral) from construction
 * through reading, naming, copying and cropping. A sample pairs pixel values with a colour
 * specification and a geometry, and the tests read it back through its getters to see that the
 * three agree. Refusals are compared by message text through one helper, which also shows when
 * nothing was thrown. The cropping tests share a fixture whose pixel values encode their own
 * position, so a wrong offset shows up as a wrong number.
 */
#include <ov/measurement/TransmittanceSample.h>
#include <ov/measurement/UninitializedGeometry.h>
#include <ov/options/BoolOption.h>
#include <ov/serialization/UnarchivingKey.h>

#include "ModelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <variant>

namespace {

using namespace ov::measurement;
using namespace ov::measurement::model_testing;

// Only exceptions derived from std::exception are turned into text; anything else passes through
// to the test. The fallback text makes a missing throw fail the comparison with a readable
// message.
std::string messageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "(nothing thrown)";
}

ov::not_null<std::shared_ptr<TestImageGeometry>> imageGeometry(
    std::uint64_t width, std::uint64_t height, ov::SizeT<double> sizeMM, ov::PointT<double> center)
{
    return ov::make_not_null_shared<TestImageGeometry>(width, height, sizeMM, center);
}

TEST(ColorSpecification, NumberOfChannelsFollowsTheKind)
{
    // 31 points from 400 to 700 are 10 apart: 400, 410, up to 700.
    ov::VectorXf wavelengths = ov::VectorXf::LinSpaced(31, 400, 700);
    EXPECT_EQ(getNumberOfChannels(ColorSpecification(wavelengths)), 31u);
    EXPECT_EQ(getNumberOfChannels(ColorSpecification(ov::VectorXf())), 0u);
    EXPECT_EQ(getNumberOfChannels(ColorSpecification(ov::MatrixT<float, 3, 3>::identity())), 3u);
    // A single spectrum counts as one channel however many values it has, four here, whereas a
    // wavelength vector counts one channel per entry.
    EXPECT_EQ(getNumberOfChannels(ColorSpecification(spectrum(400, 10, { 1, 2, 3, 4 }))), 1u);

    // emplace drops the held alternative before it builds the new one, so a conversion that throws
    // in between can leave the variant with no value at all. The assertion after it makes sure
    // that state was reached before the count is tried on it.
    struct ThrowsOnConversion {
        operator ov::Spectrum() const { throw std::runtime_error("no spectrum"); }
    };
    ColorSpecification valueless;
    EXPECT_THROW(valueless.emplace<2>(ThrowsOnConversion {}), std::runtime_error);
    ASSERT_TRUE(valueless.valueless_by_exception());
    EXPECT_THROW(getNumberOfChannels(valueless), std::bad_variant_access);
}

TEST(Sample, SpectralSpotSample)
{
    const ov::Spectrum reflectance = ov::makeSpectrum(
        ov::VectorXf::LinSpaced(31, 400, 700), ov::VectorXf::LinSpaced(31, 0.1f, 0.7f));
    const TransmittanceSample sample(reflectance, spotGeometry(L"45as15"));

    EXPECT_EQ(sample.getRows(), 1u);
    EXPECT_EQ(sample.getColumns(), 1u);
    EXPECT_EQ(sample.getValue().getChannels(), 31u);
    EXPECT_EQ(sample.getValue().getDepth(), 1u);
    EXPECT_TRUE(sample.isSpectral());
    EXPECT_FALSE(sample.isTrichromatic());
    EXPECT_FALSE(sample.isIntegral());
    EXPECT_FALSE(sample.isSpatial());
    EXPECT_TRUE(sample.isUniform());
    // Stops the test here when there are no wavelengths, because the next line dereferences the
    // optional.
    ASSERT_TRUE(sample.getWavelengths().has_value());
    EXPECT_EQ(*sample.getWavelengths(), ov::asEigen(reflectance.wavelengths));
    EXPECT_FALSE(sample.getConversionToXYZ().has_value());
    EXPECT_FALSE(sample.getSystemResponse().has_value());
    // Pixel values come back as a row vector with one entry per channel, hence the transpose of
    // the column of reflectances.
    EXPECT_EQ(sample.getValue(0, 0), ov::asEigen(reflectance.values).transpose());
}

TEST(Sample, TrichromaticIntegralAndRowValueSamples)
{
    const auto toXYZ = ov::MatrixT<float, 3, 3>::fromRows(
        { 0.4f, 0.3f, 0.2f, 0.2f, 0.7f, 0.1f, 0.0f, 0.1f, 0.9f });
    const TransmittanceSample trichromatic(
        ov::MatrixT<float, 3, 1> { 0.25f, 0.5f, 0.75f }, toXYZ, spotGeometry(L"a"));
    EXPECT_TRUE(trichromatic.isTrichromatic());
    // Comparing the optional directly with the matrix also covers the empty case, since an empty
    // optional never equals a value.
    EXPECT_EQ(trichromatic.getConversionToXYZ(), toXYZ);
    EXPECT_EQ(trichromatic.getValue(0, 0), (Eigen::RowVector3f { 0.25f, 0.5f, 0.75f }));
    EXPECT_FALSE(trichromatic.getWavelengths().has_value());

    const ov::Spectrum response = spectrum(400, 100, { 0.5f, 1.0f, 0.5f });
    const TransmittanceSample integral(42.0f, response, spotGeometry(L"b"));
    EXPECT_TRUE(integral.isIntegral());
    EXPECT_EQ(integral.getValue().getChannels(), 1u);
    EXPECT_EQ(integral.getValue(0, 0)[0], 42.0f);
    ASSERT_TRUE(integral.getSystemResponse().has_value());
    EXPECT_EQ(integral.getSystemResponse()->values, response.values);

    // The row constructor takes its colour kind from the specification passed with it: four values
    // go with the four wavelengths 400, 500, 600 and 700.
    const Eigen::RowVectorXf row = Eigen::RowVector4f { 1, 2, 3, 4 };
    const TransmittanceSample fromRow(
        row, ColorSpecification(ov::VectorXf::LinSpaced(4, 400, 700)), spotGeometry(L"c"));
    EXPECT_EQ(fromRow.getValue().getChannels(), 4u);
    EXPECT_EQ(fromRow.getValue(0, 0), row);
}

TEST(Sample, ImageSampleStoresPixelsRowByRow)
{
    // The geometry and the image take width before height, while pixels are read as (row, column).
    // Sides of different length, 3 and 2, reveal a swap. The image has two channels although a
    // matrix specification counts three, so this test relies on the constructor accepting that.
    const auto geometry = imageGeometry(3, 2, { 3, 2 }, { 0, 0 });
    const TransmittanceSample sample(filledImage(3, 2, 2, [](std::uint64_t i) { return float(i); }),
        ov::MatrixT<float, 3, 3>::identity(), geometry);

    EXPECT_EQ(sample.getRows(), 2u);
    EXPECT_EQ(sample.getColumns(), 3u);
    EXPECT_TRUE(sample.isSpatial());
    EXPECT_FALSE(sample.isUniform());
    // Channel k of pixel (r, c) is element (r * columns + c) * channels + k.
    EXPECT_EQ(sample.getValue(1, 2), (Eigen::RowVector2f { 10, 11 }));
    // Worked out: (1, 2) starts at element (1 * 3 + 2) * 2 = 10, and (0, 1) at (0 * 3 + 1) * 2 =
    // 2.
    EXPECT_EQ(sample.getValue(0, 1), (Eigen::RowVector2f { 2, 3 }));
}

TEST(Sample, ValueOutsideTheImageIsRefusedWithBothIndices)
{
    // A spot sample has one row and one column, so (0, 0) is its only valid position. The two bad
    // positions differ in which index is out of range, and the message must give the row first in
    // both cases.
    const TransmittanceSample sample(spectrum(400, 10, { 1, 2 }), spotGeometry(L"a"));
    EXPECT_THROW(sample.getValue(0, 1), std::out_of_range);
    EXPECT_EQ(messageOf([&] { sample.getValue(0, 1); }), "no value for (0, 1)");
    EXPECT_EQ(messageOf([&] { sample.getValue(7, 0); }), "no value for (7, 0)");
}

TEST(Sample, NamedAfterGeometryUntilNamedExplicitly)
{
    TransmittanceSample sample(spectrum(400, 10, { 1, 2 }), spotGeometry(L"45as15"));
    EXPECT_EQ(sample.getName(), L"45as15");
    EXPECT_FALSE(sample.hasExplicitName());

    // An explicit name replaces the geometry's name, and a further setName changes the text while
    // hasExplicitName stays true.
    sample.setName(L"red");
    EXPECT_EQ(sample.getName(), L"red");
    EXPECT_TRUE(sample.hasExplicitName());

    sample.setName(L"");
    EXPECT_EQ(sample.getName(), L"");
    EXPECT_TRUE(sample.hasExplicitName());
}

TEST(Sample, MeasurementSpotFromTheAperture)
{
    const TransmittanceSample disc(spectrum(400, 10, { 1, 2 }), spotGeometry(L"a"));
    EXPECT_EQ(disc.getMeasurementSpot(), (ov::RectT<double> { -4, -4, 8, 8 }));

    const TransmittanceSample image(ov::Image<float>(4, 2, 1, 3),
        ov::MatrixT<float, 3, 3>::identity(), imageGeometry(4, 2, { 10, 5 }, { 1, 2 }));
    // The rectangle is the lower x and y followed by width and height. With centre (1, 2) and size
    // 10 x 5 it starts at 1 - 5 = -4 and 2 - 2.5 = -0.5.
    EXPECT_EQ(image.getMeasurementSpot(), (ov::RectT<double> { -4, -0.5, 10, 5 }));
}

TEST(Sample, CopiesShareGeometryAndOptionsButNotTheImage)
{
    // The smallest concrete option: BoolOption leaves name, group and clone to its subclasses, so
    // these three are all that is needed to create one.
    struct Flag final : ov::options::BoolOption {
        Flag()
            : BoolOption(false)
        {
        }
        ov::LocalizableString getName() const override
        {
            return ov::LocalizableString(std::wstring(L"Flag"));
        }
        ov::LocalizableString getGroup() const override
        {
            return ov::LocalizableString(std::wstring(L"Test"));
        }
        ov::options::OptionPtr clone() const override
        {
            return ov::make_not_null_shared<Flag>(*this);
        }
    };
    TransmittanceSample original(spectrum(400, 10, { 1, 2 }), spotGeometry(L"a"));
    original.setAuxiliaryDataList({ ov::options::OptionPtr(ov::make_not_null_shared<Flag>()) });
    // Hands the sample its own list back. The entry must survive, so the setter has to cope with
    // an argument that may be the stored list itself.
    original.setAuxiliaryDataList(original.getAuxiliaryDataList());
    ASSERT_EQ(original.getAuxiliaryDataList().size(), 1u);

    const TransmittanceSample copy = original;
    // Addresses are compared here, not contents: geometry and options must be the very same
    // objects in both samples, while the pixel buffers must be different ones with equal values.
    EXPECT_EQ(&copy.getGeometry(), &original.getGeometry());
    EXPECT_EQ(&*copy.getAuxiliaryDataList().front(), &*original.getAuxiliaryDataList().front());
    EXPECT_NE(copy.getValue().getData(), original.getValue().getData());
    EXPECT_EQ(copy.getValue(0, 0), original.getValue(0, 0));

    TransmittanceSample moved = std::move(original);
    EXPECT_EQ(&moved.getGeometry(), &copy.getGeometry());
    // The geometry pointer is copied, so the source still has one.
    EXPECT_EQ(&original.getGeometry(), &copy.getGeometry());
}

TEST(Sample, BlankSampleHoldsThePlaceholderGeometry)
{
    const TransmittanceSample blank(ov::serialization::UnarchivingKeyForTesting::make());

    const Geometry& placeholder = blank.getGeometry();
    // The pointer form of dynamic_cast yields null for another type, so a mismatch is a failed
    // expectation and not an exception.
    EXPECT_NE(
        dynamic_cast<const serialization_detail::UninitializedGeometry*>(&placeholder), nullptr);
    EXPECT_EQ(placeholder.getName(), L"");
    EXPECT_EQ(placeholder.getRows(), 0u);
    EXPECT_EQ(placeholder.getColumns(), 0u);
    EXPECT_TRUE(placeholder.hasSpatiallyConstantEmitter());
    EXPECT_TRUE(placeholder.hasSpatiallyConstantPickup());
    // Every query is refused with or without indices, and all six share the text "no emitter", so
    // the message does not tell which one was asked. Each query runs twice, once for the exception
    // type and once for the message.
    for (const auto& query : std::vector<std::function<void()>> { [&] { placeholder.getEmitter(); },
             [&] { placeholder.getPickup(); }, [&] { placeholder.getAperture(); },
             [&] { placeholder.getEmitter(1, 2); }, [&] { placeholder.getPickup(1, 2); },
             [&] { placeholder.getAperture(1, 2); } }) {
        EXPECT_THROW(query(), std::out_of_range);
        EXPECT_EQ(messageOf(query), "no emitter");
    }
    EXPECT_THROW(placeholder.clone(), std::runtime_error);
    EXPECT_EQ(messageOf([&] { placeholder.clone(); }), "must not be cloned");

    // A blank sample still has a colour kind: it is spectral with a wavelength vector of size 0,
    // which is why the optional can be dereferenced on the next line.
    EXPECT_TRUE(blank.isSpectral());
    EXPECT_EQ(blank.getWavelengths()->size(), 0);
    EXPECT_TRUE(blank.getValue().isEmpty());
    EXPECT_FALSE(blank.hasExplicitName());
    EXPECT_TRUE(blank.getAuxiliaryDataList().empty());
}

// GoogleTest builds a new fixture for each test, so a crop in one test does not affect the next.
class SampleCropping : public ::testing::Test {
protected:
    // 100 x 50 pixels over 10 x 5 mm centred on the origin: 10 pixels per mm;
    // the upper edge is at y = 2.5 mm. Two channels; element i holds i.
    SampleCropping()
        : geometry(imageGeometry(100, 50, { 10, 5 }, { 0, 0 }))
        , sample(filledImage(100, 50, 2, [](std::uint64_t i) { return float(i); }),
              ov::MatrixT<float, 3, 3>::identity(), geometry)
    {
    }

    // Runs the crop on the fixture's own sample. If the crop succeeds, the sample is changed and
    // the result is "(nothing thrown)".
    std::string cropMessage(const ImageGeometry& target)
    {
        return messageOf([&] { sample.cropToGeometry(target); });
    }

    // Compares the geometry by address, so even an equal copy put in its place counts as a change.
    // Pixel values are not compared.
    void expectUnchanged()
    {
        EXPECT_EQ(&sample.getGeometry(), &*geometry);
        EXPECT_EQ(sample.getColumns(), 100u);
        EXPECT_EQ(sample.getRows(), 50u);
    }

    // Must stay declared before the sample: members are initialized in declaration order, and the
    // sample's initializer uses the geometry.
    ov::not_null<std::shared_ptr<TestImageGeometry>> geometry;
    TransmittanceSample sample;
};

TEST_F(SampleCropping, SameAreaLeavesTheSampleUntouched)
{
    const float* pixels = sample.getValue().getData();
    // The target is a separate object covering the same area, so the crop has to recognize the
    // area and not the address. The unchanged pixel pointer shows that the buffer was not
    // replaced.
    sample.cropToGeometry(*imageGeometry(100, 50, { 10, 5 }, { 0, 0 }));
    expectUnchanged();
    EXPECT_EQ(sample.getValue().getData(), pixels);
}

TEST_F(SampleCropping, CutsOutTheTargetPixels)
{
    // 20 x 10 pixels whose upper left corner lies 13 pixels from the left
    // and 7 pixels from the top. In millimetres the column offset comes out
    // just below 13, as such offsets often do.
    const auto target = imageGeometry(20, 10, { 2, 1 }, { -2.7, 1.3 });
    // Makes sure the example really falls below 13 in floating point. Truncating the offset would
    // then give column 12, so the crop has to round to the nearest pixel; the row offset is 10 *
    // (2.5 - 1.8) = 7.
    ASSERT_LT(10 * ((-2.7 - 1.0) - (-5.0)), 13.0);

    sample.cropToGeometry(*target);

    EXPECT_EQ(sample.getColumns(), 20u);
    EXPECT_EQ(sample.getRows(), 10u);
    EXPECT_EQ(sample.getValue().getChannels(), 2u);
    EXPECT_EQ(sample.getMeasurementSpot(), target->getImageAperture()->getRectangleMM());
    // First, inner and last positions, so that an error at either edge of the cut is seen as well
    // as a wrong stride.
    for (std::size_t row : { 0u, 4u, 9u }) {
        for (std::size_t column : { 0u, 11u, 19u }) {
            // For row 0, column 0 this is (7 * 100 + 13) * 2 = 1426, so the two channels hold 1426
            // and 1427.
            const float first = float(((row + 7) * 100 + column + 13) * 2);
            EXPECT_EQ(sample.getValue(row, column), (Eigen::RowVector2f { first, first + 1 }))
                << "row " << row << ", column " << column;
        }
    }
    // The cropped geometry is a copy that keeps the sample's own name.
    EXPECT_NE(&sample.getGeometry(), &*target);
    EXPECT_EQ(sample.getGeometry().getName(), L"image");
}

TEST_F(SampleCropping, RefusesWhatItCannotCutExactly)
{
    // The left edge is at -2.75 - 1 = -3.75 mm, which is 1.25 mm or 12.5 pixels from the sample's
    // edge: half a pixel cannot be cut.
    EXPECT_EQ(cropMessage(*imageGeometry(20, 10, { 2, 1 }, { -2.75, 1.3 })),
        "cropping with fractional integer coordinates not implemented");
    expectUnchanged();
    // The right edge would be at 4.5 + 1 = 5.5 mm, beyond the sample's edge at 5 mm.
    EXPECT_EQ(cropMessage(*imageGeometry(20, 10, { 2, 1 }, { 4.5, 0 })),
        "the aperture of the other geometry is not fully included");
    // 40 pixels over 2 mm are 20 per mm against the sample's 10. The height still has 10 per mm,
    // so a difference in one direction is enough for a refusal.
    EXPECT_EQ(cropMessage(*imageGeometry(40, 10, { 2, 1 }, { 0, 0 })),
        "cropping with resolution change not implemented");
    expectUnchanged();

    // Here the sample is at fault and not the target: it was measured on a spot, so it has no
    // pixel grid to cut from.
    TransmittanceSample spot(spectrum(400, 10, { 1, 2 }), spotGeometry(L"a"));
    EXPECT_EQ(messageOf([&] {
        spot.cropToGeometry(*imageGeometry(20, 10, { 2, 1 }, { 0, 0 }));
    }),
        "sample does not have an image geometry");
}

} // namespace
