/*
 * Checks which reconstruction a color spec gets when it is made canonical for a material. The
 * first test stores example spectra in a material and compares the resulting basis with one
 * derived from the same numbers in memory, then repeats the call with and without forcing. The
 * second covers materials that offer no usable spectra, where the default reconstruction has to
 * appear. Both begin with the shared XYZ,E spec and a scratch file.
 */
#include "ColorSpecTestSupport.h"
#include "MaterialTestSupport.h"

#include <ov/color/SpectrumArray.h>

#include <lumf/node/ColorSpecNodes.h>
#include <lumf/node/MaterialNodes.h>
#include <lumf/resource/ColorSpec.h>
#include <lumf/resource/SpectralColorSpec.h>
#include <lumf/resource/SpectralProjectionSpec.h>
#include <lumf/resource/SpectralReconstructionSpec.h>

#include <boost/pointer_cast.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using lumf::LumfMaterialNode;
using lumf::test::ColorSpecFile;
using lumf::test::writeFloats;
using lumf::test::writeSpectrumArray;
using namespace lumf::resource;

namespace {

// Five smooth reflectances on 400, 410, ..., 700 nm: a grid other than the
// one a reconstruction without examples is derived on.
struct Examples {
    std::vector<float> wavelengths;
    // The spectra one after another, each as long as wavelengths.
    std::vector<float> values;

    // The number of rows follows from the sizes: 155 values over 31 wavelengths make 5 spectra.
    // The wavelengths must not be empty, as their count is the divisor.
    ov::SpectrumArray asArray() const
    {
        ov::SpectrumArray array;
        array.wavelengths
            = Eigen::Map<const ov::VectorXf>(wavelengths.data(), Eigen::Index(wavelengths.size()));
        array.values = Eigen::Map<const ov::RowMajorMatrixXf>(values.data(),
            Eigen::Index(values.size() / wavelengths.size()), Eigen::Index(wavelengths.size()));
        return array;
    }
};

Examples makeExamples()
{
    Examples examples;
    for (int i = 0; i <= 30; ++i)
        examples.wavelengths.push_back(400.0f + 10.0f * float(i));
    // Each spectrum has its own frequency and phase, so the five differ in shape. The values stay
    // between 0.1 and 0.9, within the range of a reflectance.
    for (int spectrum = 0; spectrum < 5; ++spectrum)
        for (int i = 0; i <= 30; ++i)
            examples.values.push_back(
                0.5f + 0.4f * std::sin(0.1f * float(i) * float(spectrum + 1) + float(spectrum)));
    return examples;
}

// Gives null when the spec is of another kind, which is why the tests assert on the result before
// they use it.
NonSpectralColorSpecPtr asNonSpectral(const ColorSpecPtr& spec)
{
    return boost::dynamic_pointer_cast<const NonSpectralColorSpec>(spec);
}

} // namespace

TEST(MaterialSpectraCanonicalization, TheMaterialsExampleSpectraTrainTheReconstruction)
{
    ColorSpecFile scratch;
    LumfMaterialNode* material = lumf::test::addMaterial(scratch.file(), "Material");
    ASSERT_NE(material, nullptr);
    // A new material has no such node yet; passing true has it created so that the examples can be
    // written.
    lumf::LumfSpectrumArrayNode* spectra = material->getExampleReflectanceSpectra(true);
    ASSERT_NE(spectra, nullptr);
    const Examples examples = makeExamples();
    writeSpectrumArray(*spectra, examples.wavelengths, examples.values);

    const NonSpectralColorSpecPtr& xyz = ColorSpec::sharedXYZ_E();
    const NonSpectralColorSpecPtr canonical
        = asNonSpectral(xyz->canonicalizeForSpectrumNode(material, false));
    ASSERT_NE(canonical, nullptr);
    EXPECT_EQ(canonical->name, "XYZ,E");
    EXPECT_EQ(canonical->projection, xyz->projection);
    EXPECT_FALSE(canonical->reconstruction->isProvisional);
    EXPECT_TRUE(canonical->isCanonical(true));
    // The result belongs to no file, although the spectra it was trained on came from one.
    EXPECT_EQ(canonical->getFile(), nullptr);

    // The basis spans the examples' range at the responses' 5 nm spacing, and
    // is the one derived from the same spectra held in memory.
    const ov::SpectrumArray expected
        = SpectralReconstructionSpec::derive(xyz->projection->canonical, examples.asArray(), 1)
              ->basisSpectra;
    const ov::SpectrumArray& basis = canonical->reconstruction->basisSpectra;
    // From 400 to 700 nm in steps of 5 nm makes 300 / 5 + 1 = 61 samples, against 31 in the
    // examples, so the basis is not simply on the examples' grid.
    ASSERT_EQ(basis.wavelengths.size(), 61);
    EXPECT_EQ(basis.wavelengths[0], 400.0f);
    EXPECT_EQ(basis.wavelengths[60], 700.0f);
    ASSERT_EQ(basis.values.rows(), 3);
    // Compared exactly, without a tolerance: the way through the file must not change a single
    // sample, and deriving twice from the same input must give the same floats.
    EXPECT_TRUE((basis.wavelengths.array() == expected.wavelengths.array()).all());
    EXPECT_TRUE((basis.values.array() == expected.values.array()).all());

    // A basis derived from examples is kept unless a rebuild is forced.
    EXPECT_EQ(canonical->canonicalizeForSpectrumNode(material, false), canonical);
    const NonSpectralColorSpecPtr rebuilt
        = asNonSpectral(canonical->canonicalizeForSpectrumNode(material, true));
    ASSERT_NE(rebuilt, nullptr);
    // Forcing yields a new object, yet its basis values are equal because the examples have not
    // changed.
    EXPECT_NE(rebuilt, canonical);
    EXPECT_TRUE(
        (rebuilt->reconstruction->basisSpectra.values.array() == basis.values.array()).all());

    // A provisional basis gives way to the examples without forcing.
    const ColorSpecPtr provisional = xyz->canonicalize(1);
    // The same unforced call returned the trained spec itself above; here the spec it starts from
    // is provisional, so a different one must come back.
    const NonSpectralColorSpecPtr trained
        = asNonSpectral(asNonSpectral(provisional)->canonicalizeForSpectrumNode(material, false));
    ASSERT_NE(trained, nullptr);
    EXPECT_NE(trained, provisional);
    EXPECT_FALSE(trained->reconstruction->isProvisional);
}

TEST(MaterialSpectraCanonicalization, WithoutUsableSpectraTheDefaultReconstructionServes)
{
    ColorSpecFile scratch;
    LumfMaterialNode* bare = lumf::test::addMaterial(scratch.file(), "Bare");
    LumfMaterialNode* malformed = lumf::test::addMaterial(scratch.file(), "Malformed");
    ASSERT_NE(bare, nullptr);
    ASSERT_NE(malformed, nullptr);
    // One row of values stored flat is no spectrum array.
    lumf::LumfSpectrumArrayNode* flat = malformed->getExampleReflectanceSpectra(true);
    ASSERT_NE(flat, nullptr);
    // The node exists and the lengths match, three wavelengths and three values, so it is the
    // shape of the data alone that makes it unusable.
    writeFloats(*flat, "Wavelengths", { 400.0f, 500.0f, 600.0f });
    writeFloats(*flat, "Data", { 0.2f, 0.4f, 0.6f });

    const NonSpectralColorSpecPtr& xyz = ColorSpec::sharedXYZ_E();
    // Three ways to have no spectra: a material without the node, one whose node is malformed, and
    // no material at all.
    const std::vector<const LumfMaterialNode*> materials { bare, malformed, nullptr };
    for (const LumfMaterialNode* material : materials) {
        const NonSpectralColorSpecPtr canonical
            = asNonSpectral(xyz->canonicalizeForSpectrumNode(material, true));
        ASSERT_NE(canonical, nullptr);
        // Compares the pointers, so it must be the shared default reconstruction itself and not an
        // equal copy.
        EXPECT_EQ(canonical->reconstruction, SpectralReconstructionSpec::getForDefaultProjection());
        // Without spectra even a forced rebuild keeps the basis it has.
        EXPECT_EQ(canonical->canonicalizeForSpectrumNode(material, true), canonical);
    }
    // Looking for examples must not have created the node: asking with false still finds none
    // after two forced calls on this material.
    EXPECT_TRUE(bare->getExampleReflectanceSpectra(false) == nullptr);
}
