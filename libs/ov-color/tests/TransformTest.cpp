/*
 * Checks the colour transforms against products computed in the tests: their values, channel
 * layout, refusal of bad ranges, inverses and composition. Data reaches a transform as strided
 * ranges over float vectors, through the static apply, which returns false for ranges that don't
 * fit, or the virtual one, which throws when a stride is too small. ColorMatrix multiplies a
 * column of channels, while RowMajorMatrixXf has a row per input and a column per output, so each
 * form is the transpose of the other. makeInverse and makeComposedWith take the transform's own
 * shared pointer as an argument, so the result can be that same object, and they return null when
 * no result exists.
 */
#include <ov/color/GenericMatrixColorTransform.h>
#include <ov/color/IdentityColorTransform.h>
#include <ov/color/SpectralResampleColorTransform.h>
#include <ov/color/TrichromaticColorTransform.h>
#include <ov/color/Wavelengths.h>
#include <ov/serialization/UnarchivingKey.h>

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <memory>
#include <vector>

namespace {

using namespace ov;

using ov::test::range;

// Each row produces one output, so an input of (1, 1, 1) gives the row sums 0.9505, 1.0 and 1.089.
// The matrix is not symmetric, so a transposed use of it changes the results.
const ColorMatrix rgbToXYZ = ColorMatrix::fromRows(
    { 0.4124f, 0.3576f, 0.1805f, 0.2126f, 0.7152f, 0.0722f, 0.0193f, 0.1192f, 0.9505f });

// The stride counts floats, and the end is one past the last float of the vector: 16 floats at
// stride 4 make 4 elements. The range only points into the vector, which must outlive it and not
// be resized meanwhile.
StridedRange<const float*> in(const std::vector<float>& v, std::size_t stride)
{
    return { v.data(), stride, v.data() + v.size() };
}
StridedRange<float*> out(std::vector<float>& v, std::size_t stride)
{
    return { v.data(), stride, v.data() + v.size() };
}

TEST(StaticApply, RGBAPixelsToXYZTriples)
{
    const ColorTransformPtr transform
        = std::make_shared<const TrichromaticColorTransform>(rgbToXYZ);
    // Neighbouring pixels have different alphas, so an alpha moved from one pixel to the next
    // would show.
    std::vector<float> rgba = { 1, 1, 1, 0.5f, 1, 0, 0, 0.25f, 0, 1, 0, 1, 0.2f, 0.4f, 0.6f, 0 };
    std::vector<float> xyz(12, -1.0f);
    ASSERT_TRUE(ColorTransform::apply(transform, in(rgba, 4), out(xyz, 3)));
    for (std::size_t k = 0; k < 4; ++k) {
        const MatrixT<float, 3, 1> rgb { rgba[4 * k], rgba[4 * k + 1], rgba[4 * k + 2] };
        const auto expected = rgbToXYZ * rgb;
        for (std::size_t c = 0; c < 3; ++c)
            EXPECT_FLOAT_EQ(xyz[3 * k + c], expected[c]) << "pixel " << k;
    }

    // Alpha stays as it was when transforming in place.
    std::vector<float> inPlace = rgba;
    // Both ranges cover the same floats, so all three channels of a pixel have to be read before
    // its first result is stored.
    ASSERT_TRUE(ColorTransform::apply(transform, in(inPlace, 4), out(inPlace, 4)));
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(inPlace[4 * k], xyz[3 * k]);
        EXPECT_EQ(inPlace[4 * k + 3], rgba[4 * k + 3]);
    }
}

TEST(StaticApply, RefusesMismatchedRangesWithoutWriting)
{
    const ColorTransformPtr transform
        = std::make_shared<const TrichromaticColorTransform>(rgbToXYZ);
    const std::vector<float> rgba(16, 0.5f);
    struct Case {
        const char* title;
        // Sizes and strides are in floats, not in elements.
        std::size_t outputSize, outputStride;
        std::size_t inputSize, inputStride;
    };
    // Each row isolates one reason for refusal. With 8 floats at stride 2 the output has 4
    // elements, as many as 16 / 4 inputs, so only the stride is wrong. The 10-float input at
    // stride 4 is 2.5 elements and is refused even though 3 outputs would hold it rounded up. A
    // zero stride has to be caught before it can serve as a divisor.
    const Case cases[] = {
        { "three outputs for four inputs", 9, 3, 16, 4 },
        { "stride below the channel count", 8, 2, 16, 4 },
        { "input span not whole elements", 9, 3, 10, 4 }, // 2 elements and half of one
        { "output span not whole elements", 10, 4, 12, 4 },
        { "zero stride", 12, 0, 12, 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        std::vector<float> output(c.outputSize, -1.0f);
        // Built by hand because each case uses only the first inputSize floats of rgba, where the
        // helper would cover all 16.
        const StridedRange<const float*> input { rgba.data(), c.inputStride,
            rgba.data() + c.inputSize };
        EXPECT_FALSE(ColorTransform::apply(transform, input, out(output, c.outputStride)));
        // The fill value must survive everywhere, which means the ranges are checked before the
        // first write.
        EXPECT_EQ(output, std::vector<float>(c.outputSize, -1.0f));
    }
    std::vector<float> output(12);
    // Both ranges hold 4 elements here, so the null transform alone causes the refusal.
    EXPECT_FALSE(ColorTransform::apply(nullptr, in(rgba, 4), out(output, 3)));
}

TEST(VirtualApply, ThrowsForStridesBelowTheChannelCounts)
{
    const std::vector<float> input(8);
    std::vector<float> output(8);
    // All three take 3 input channels, so an input stride of 2 is too small for each, while the
    // output stride of 3 is enough even for the two with 3 outputs.
    const std::shared_ptr<const ColorTransform> transforms[] = {
        std::make_shared<const TrichromaticColorTransform>(rgbToXYZ),
        std::make_shared<const IdentityColorTransform>(3),
        std::make_shared<const GenericMatrixColorTransform>(RowMajorMatrixXf::Ones(3, 2)),
    };
    for (const auto& transform : transforms)
        ov::test::expectRuntimeError(
            [&] {
                // The output range has no end, so the element count can come only from the input:
                // 8 / 2 = 4. Four outputs at stride 3 would run past the 8 floats of the buffer,
                // hence the error must come before any write.
                transform->apply(in(input, 2), { output.data(), 3 });
            },
            "Stride of given range is too small");
}

TEST(IdentityTransform, CopiesOnlyItsChannels)
{
    const IdentityColorTransform identity(3);
    std::vector<float> pixels = { 1, 2, 3, 4, 5, 6, 7, 8 };
    // Source and destination are the same floats at the same stride, so nothing may change, the
    // fourth value of each element included.
    identity.apply(in(pixels, 4), { pixels.data(), 4 });
    EXPECT_EQ(pixels, (std::vector<float> { 1, 2, 3, 4, 5, 6, 7, 8 }));

    std::vector<float> packed(6, 0.0f);
    // Going from stride 4 to stride 3 packs the elements together and drops the values 4 and 8,
    // which lie beyond the 3 channels.
    identity.apply(in(pixels, 4), { packed.data(), 3 });
    EXPECT_EQ(packed, (std::vector<float> { 1, 2, 3, 5, 6, 7 }));

    std::vector<float> copy(6, 0.0f);
    // Here both strides equal the channel count, so the data has no gaps on either side.
    identity.apply(in(packed, 3), { copy.data(), 3 });
    EXPECT_EQ(copy, packed);
}

TEST(GenericTransform, MultipliesARowOfInputsByTheMatrix)
{
    // Few outputs, many outputs; in place, with an odd count of elements and
    // enough of them for the large-buffer path.
    for (const Eigen::Index outputs : { 2, 3, 9 }) {
        for (const std::size_t count : { std::size_t(1001), std::size_t(40001) }) {
            SCOPED_TRACE(::testing::Message() << outputs << " outputs, " << count << " elements");
            const Eigen::Index inputs = 31;
            // A row per input and a column per output: output j is the sum over i of input i times
            // G(i, j).
            RowMajorMatrixXf G(inputs, outputs);
            for (Eigen::Index i = 0; i < G.size(); ++i)
                G.data()[i] = float(i % 7) - 3.0f;
            const GenericMatrixColorTransform generic(G);
            EXPECT_EQ(generic.getNumberOfInputChannels(), 31u);
            EXPECT_EQ(generic.getNumberOfOutputChannels(), std::size_t(outputs));

            const std::size_t stride = 32; // one value beyond the inputs
            std::vector<float> data(stride * count);
            for (std::size_t i = 0; i < data.size(); ++i)
                data[i] = float(i % 13) * 0.25f;
            // The run below overwrites its own input, so the expected products need a copy taken
            // beforehand.
            const std::vector<float> original = data;
            generic.apply(in(data, stride), { data.data(), stride });
            for (std::size_t k = 0; k < count; k += 97) {
                const Eigen::Map<const Eigen::RowVectorXf> row(&original[stride * k], inputs);
                // Terms reach 3 * 3 = 9 in size with mixed signs, and 31 of them are summed.
                // Results near zero can follow from large terms that cancel, so the comparison
                // uses an absolute tolerance instead of a relative one.
                const Eigen::RowVectorXf expected = row * G;
                for (Eigen::Index j = 0; j < outputs; ++j)
                    ASSERT_NEAR(data[stride * k + std::size_t(j)], expected[j], 1e-4)
                        << "element " << k;
                // Index 31 is the float beyond the inputs and belongs to no channel, so it must
                // keep its value.
                ASSERT_EQ(data[stride * k + 31], original[stride * k + 31]);
            }
        }
    }
}

TEST(TrichromaticTransform, LargeBuffersGiveThePerPixelResults)
{
    const TrichromaticColorTransform transform(rgbToXYZ);
    // Stride 3 is packed data; strides 4 and 5 leave one and two floats between pixels.
    for (const std::size_t stride : { std::size_t(3), std::size_t(4), std::size_t(5) }) {
        const std::size_t count = 40001;
        std::vector<float> data(stride * count);
        // The pattern repeats after 29 values, which has no common factor with 3, 4 or 5, so every
        // channel meets every value of it.
        for (std::size_t i = 0; i < data.size(); ++i)
            data[i] = float(i % 29) / 29.0f;
        const std::vector<float> original = data;
        transform.apply(in(data, stride), { data.data(), stride });
        for (std::size_t k = 0; k < count; k += 101) {
            // The expected value is one matrix product per pixel, taken from the copy because the
            // transform ran in place.
            const auto expected = rgbToXYZ
                * MatrixT<float, 3, 1> { original[stride * k], original[stride * k + 1],
                      original[stride * k + 2] };
            for (std::size_t c = 0; c < 3; ++c)
                ASSERT_FLOAT_EQ(data[stride * k + c], expected[c])
                    << "stride " << stride << ", pixel " << k;
        }
    }
}

TEST(MatrixTransforms, ReportTrichromaticAndTransformMatrices)
{
    ColorMatrix m;
    EXPECT_TRUE(IdentityColorTransform(3).getTrichromaticMatrix(m));
    EXPECT_EQ(m, ColorMatrix::identity());
    // A 3 by 3 matrix can't describe four channels, so the answer is false although the transform
    // is linear.
    EXPECT_FALSE(IdentityColorTransform(4).getTrichromaticMatrix(m));
    EXPECT_TRUE(TrichromaticColorTransform(rgbToXYZ).getTrichromaticMatrix(m));
    EXPECT_EQ(m, rgbToXYZ);

    const RowMajorMatrixXf rowForm = TrichromaticColorTransform(rgbToXYZ).getTransformMatrix();
    // The general form is the transpose: the weight of input 0 in output 1 sits at (0, 1) here and
    // at (1, 0) in the ColorMatrix, 0.2126 in both.
    EXPECT_EQ(rowForm(0, 1), rgbToXYZ(1, 0));
    // Transposing back only moves values, so the round trip is compared exactly.
    EXPECT_TRUE(GenericMatrixColorTransform(rowForm).getTrichromaticMatrix(m));
    EXPECT_EQ(m, rgbToXYZ);
    EXPECT_FALSE(
        GenericMatrixColorTransform(RowMajorMatrixXf::Ones(3, 2)).getTrichromaticMatrix(m));
    // The source and target wavelengths are equal, yet a resampling of 31 bands still has no
    // trichromatic matrix.
    EXPECT_FALSE(SpectralResampleColorTransform(range(400, 700, 10), range(400, 700, 10), nullptr)
                     .getTrichromaticMatrix(m));
    EXPECT_TRUE(IdentityColorTransform(5).getTransformMatrix() == RowMajorMatrixXf::Identity(5, 5));
}

TEST(Inverses, ExistForInvertibleMatricesAndPlainResampling)
{
    const ColorTransformPtr trichromatic
        = std::make_shared<const TrichromaticColorTransform>(rgbToXYZ);
    const ColorTransformPtr inverse = trichromatic->makeInverse(trichromatic);
    ASSERT_TRUE(inverse);
    ColorMatrix back;
    ASSERT_TRUE(inverse->getTrichromaticMatrix(back));
    ov::test::expectNear(back * rgbToXYZ, ColorMatrix::identity(), 1e-6);

    // The second row is twice the first, so the determinant is 1 * (4 - 6) - 2 * 2 + 3 * 2 = 0 and
    // no inverse exists.
    const ColorTransformPtr singular = std::make_shared<const TrichromaticColorTransform>(
        ColorMatrix::fromRows({ 1, 2, 3, 2, 4, 6, 0, 1, 1 }));
    EXPECT_FALSE(singular->makeInverse(singular));

    const ColorTransformPtr identity = std::make_shared<const IdentityColorTransform>(4);
    // The identity is its own inverse, and the very same object comes back instead of a new one.
    EXPECT_EQ(identity->makeInverse(identity), identity);

    RowMajorMatrixXf square(2, 2);
    // The determinant is 2 * 1 - 1 * 1 = 1, so the inverse has the rows 1, -1 and -1, 2.
    square << 2, 1, 1, 1;
    const ColorTransformPtr generic = std::make_shared<const GenericMatrixColorTransform>(square);
    const auto genericInverse
        = std::dynamic_pointer_cast<const MatrixColorTransform>(generic->makeInverse(generic));
    ASSERT_TRUE(genericInverse);
    EXPECT_TRUE((square * genericInverse->getTransformMatrix()).isIdentity(1e-6f));
    const ColorTransformPtr rankOne
        = std::make_shared<const GenericMatrixColorTransform>(RowMajorMatrixXf::Ones(2, 2));
    EXPECT_FALSE(rankOne->makeInverse(rankOne));
    // A matrix from 31 channels to 3 isn't square, so it has no inverse whatever its values.
    const ColorTransformPtr spectralToXYZ
        = std::make_shared<const GenericMatrixColorTransform>(RowMajorMatrixXf::Ones(31, 3));
    EXPECT_FALSE(spectralToXYZ->makeInverse(spectralToXYZ));

    // The inverse of a resampling just swaps the two wavelength sets: 31 bands to 81 becomes 81 to
    // 31. It is not an exact inverse for every spectrum, since 31 bands can't carry 81 independent
    // values.
    const ColorTransformPtr spectral = std::make_shared<const SpectralResampleColorTransform>(
        range(400, 700, 10), range(380, 780, 5), nullptr);
    const auto spectralInverse = std::dynamic_pointer_cast<const SpectralResampleColorTransform>(
        spectral->makeInverse(spectral));
    ASSERT_TRUE(spectralInverse);
    EXPECT_TRUE(spectralInverse->getResampler().getSourceWavelengths() == range(380, 780, 5));
    EXPECT_TRUE(spectralInverse->getResampler().getTargetWavelengths() == range(400, 700, 10));
}

TEST(Composition, FoldsMatricesInRunningOrder)
{
    const MatrixColorTransformPtr identity = std::make_shared<const IdentityColorTransform>(3);
    const MatrixColorTransformPtr first
        = std::make_shared<const TrichromaticColorTransform>(rgbToXYZ);
    // An identity on either side disappears, and the other transform is returned as the same
    // object, not as a copy.
    EXPECT_EQ(identity->makeComposedWith(identity, first), first);
    EXPECT_EQ(first->makeComposedWith(first, identity), first);
    // Three outputs can't feed four inputs, so the composition is null.
    EXPECT_FALSE(first->makeComposedWith(first, std::make_shared<const IdentityColorTransform>(4)));

    // The last row adds the first channel to the third, so this matrix doesn't commute with
    // rgbToXYZ and a swapped order would be noticed.
    const ColorMatrix scale = ColorMatrix::fromRows({ 2, 0, 0, 0, 3, 0, 1, 0, 1 });
    const MatrixColorTransformPtr second
        = std::make_shared<const TrichromaticColorTransform>(scale);
    ColorMatrix composed;
    ASSERT_TRUE(first->makeComposedWith(first, second)->getTrichromaticMatrix(composed));
    // In column form the transform that runs second stands on the left.
    EXPECT_EQ(composed, scale * rgbToXYZ);

    const MatrixColorTransformPtr toTwo
        = std::make_shared<const GenericMatrixColorTransform>(RowMajorMatrixXf::Ones(3, 2));
    const auto threeToTwo = std::dynamic_pointer_cast<const MatrixColorTransform>(
        first->makeComposedWith(first, toTwo));
    ASSERT_TRUE(threeToTwo);
    EXPECT_EQ(threeToTwo->getNumberOfOutputChannels(), 2u);
    // In row form the order is the reverse: the transform that runs first stands on the left.
    EXPECT_TRUE(threeToTwo->getTransformMatrix().isApprox(
        first->getTransformMatrix() * RowMajorMatrixXf::Ones(3, 2)));
    // The other way round doesn't fit, as toTwo yields 2 channels and first needs 3.
    EXPECT_FALSE(toTwo->makeComposedWith(toTwo, first));
}

TEST(Composition, MatrixAfterResamplingBecomesThePostTransform)
{
    const VectorXf source = range(380, 780, 5);
    const VectorXf target = range(400, 700, 10);
    const ColorTransformPtr spectral
        = std::make_shared<const SpectralResampleColorTransform>(source, target, nullptr);
    const MatrixColorTransformPtr toXYZ
        = std::make_shared<const GenericMatrixColorTransform>(RowMajorMatrixXf::Random(31, 3));
    const auto composed = std::dynamic_pointer_cast<const SpectralResampleColorTransform>(
        spectral->makeComposedWith(spectral, toXYZ));
    ASSERT_TRUE(composed);
    // The matrix transform is kept as the same object and runs on the resampler's 31 outputs.
    EXPECT_EQ(composed->getPostTransform(), toXYZ);
    EXPECT_EQ(composed->getNumberOfOutputChannels(), 3u);
    // An identity of matching size adds nothing, so the resampling itself is returned.
    EXPECT_EQ(
        spectral->makeComposedWith(spectral, std::make_shared<const IdentityColorTransform>(31)),
        spectral);
    EXPECT_FALSE(
        spectral->makeComposedWith(spectral, std::make_shared<const IdentityColorTransform>(3)));
    // Plain resampling can be inverted, but with a post-transform attached there is no inverse.
    EXPECT_FALSE(composed->makeInverse(composed));

    // Applying the composition equals resampling and then the matrix, over
    // more spectra than one chunk of the resampler.
    const std::size_t count = 300;
    // Each spectrum has 81 bands, from 380 to 780 in steps of 5.
    std::vector<float> spectra(81 * count);
    for (std::size_t i = 0; i < spectra.size(); ++i)
        spectra[i] = float(i % 17) / 17.0f;
    std::vector<float> resampled(31 * count), expected(3 * count), actual(3 * count);
    ASSERT_TRUE(ColorTransform::apply(spectral, in(spectra, 81), out(resampled, 31)));
    ASSERT_TRUE(ColorTransform::apply(toXYZ, in(resampled, 31), out(expected, 3)));
    ASSERT_TRUE(ColorTransform::apply(composed, in(spectra, 81), out(actual, 3)));
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-5) << i;
}

TEST(SpectralTransform, RejectsAPostTransformOfTheWrongSize)
{
    const VectorXf source = range(380, 780, 5), target = range(400, 700, 10);
    ov::test::expectRuntimeError(
        [&] {
            // The target set has 31 wavelengths, so a post-transform that takes 3 inputs doesn't
            // fit and the constructor throws.
            SpectralResampleColorTransform(
                source, target, std::make_shared<const IdentityColorTransform>(3));
        },
        "invalid post-transform");
    // With 31 channels the identity fits, but it is not stored, so the transform behaves as a
    // plain resampling.
    const SpectralResampleColorTransform dropped(
        source, target, std::make_shared<const IdentityColorTransform>(31));
    EXPECT_FALSE(dropped.getPostTransform());
    EXPECT_EQ(dropped.getNumberOfOutputChannels(), 31u);
}

TEST(SpectralTransform, PostTransformWithAsManyOutputsRunsInPlaceOverTheOutput)
{
    const VectorXf source = range(400, 700, 10), target = range(400, 700, 5);
    RowMajorMatrixXf reverse = RowMajorMatrixXf::Zero(61, 61);
    // The matrix reverses the channels, sending input i to output 60 - i. Writing output 60 before
    // input 60 has been read would lose a value, so this exposes a product that overwrites its own
    // operand.
    for (Eigen::Index i = 0; i < 61; ++i)
        reverse(i, 60 - i) = 1.0f;
    const ColorTransformPtr transform = std::make_shared<const SpectralResampleColorTransform>(
        source, target, std::make_shared<const GenericMatrixColorTransform>(reverse));
    std::vector<float> spectrum(31);
    for (std::size_t i = 0; i < 31; ++i)
        spectrum[i] = float(i);
    std::vector<float> output(62, -1.0f); // stride 62: one value beyond the channels
    ASSERT_TRUE(ColorTransform::apply(transform, in(spectrum, 31), out(output, 62)));
    // Source sample i lies at 400 + 10 * i, which is target index 2 * i at steps of 5, and the
    // reversal moves it to 60 - 2 * i. Sample 1, at 410, becomes target 2 and ends up at output
    // 58.
    for (std::size_t i = 0; i < 31; ++i)
        EXPECT_FLOAT_EQ(output[60 - 2 * i], float(i));
    EXPECT_EQ(output[61], -1.0f);
}

TEST(BlankTransforms, AreMadeForTheArchiveReader)
{
    // The key selects the constructors that make blank objects, with no channels, or a zero matrix
    // for the trichromatic class.
    const auto key = serialization::UnarchivingKeyForTesting::make();
    EXPECT_EQ(IdentityColorTransform(key).getNumberOfInputChannels(), 0u);
    // Starting from the identity shows that the zeros come from the call and not from the
    // variable's initial state.
    ColorMatrix m = ColorMatrix::identity();
    TrichromaticColorTransform(key).getTrichromaticMatrix(m);
    EXPECT_EQ(m, ColorMatrix::zero());
    EXPECT_EQ(GenericMatrixColorTransform(key).getNumberOfOutputChannels(), 0u);
    const SpectralResampleColorTransform spectral(key);
    EXPECT_EQ(spectral.getNumberOfInputChannels(), 0u);
    EXPECT_FALSE(spectral.getPostTransform());
}

TEST(IdentityDetection, CountsTheIdentityClassOnly)
{
    EXPECT_TRUE(IdentityColorTransform(3).isIdentityTransform());
    // The class decides, not the values: a matrix that happens to hold the identity still answers
    // false.
    EXPECT_FALSE(TrichromaticColorTransform(ColorMatrix::identity()).isIdentityTransform());
    EXPECT_FALSE(
        GenericMatrixColorTransform(RowMajorMatrixXf::Identity(3, 3)).isIdentityTransform());
}

} // namespace
