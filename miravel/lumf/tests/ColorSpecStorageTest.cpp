/*
 * Writes colour specifications to scratch Lumf files and reads them back, checking the nodes, the
 * warnings and which objects are returned. Writing ties a specification to its file and node path;
 * `fromNode` then hands out that same object, whereas `readFromFile` builds a new one. Closing the
 * file undoes the tie. `reopen` and `dump` replace the `LumfFile`, so references and node pointers
 * taken earlier must not be used after them. A `LogCapture` has to exist before the calls whose
 * warnings are compared.
 */
#include "ColorSpecTestSupport.h"
#include "LogCapture.h"

#include <lumf/node/ColorSpecNodes.h>
#include <lumf/resource/ColorSpec.h>
#include <lumf/resource/SpectralColorSpec.h>
#include <lumf/resource/SpectralReconstructionSpec.h>

#include <H5Tpublic.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

using lumf::LumfBaseNode;
using lumf::LumfColorSpecNode;
using lumf::LumfFile;
using lumf::LumfVersion;
using lumf::test::ColorSpecFile;
using lumf::test::contains;
using lumf::test::LogCapture;
using lumf::test::writeFloats;
using namespace lumf::resource;

namespace {

const auto warningSeverity = base::logging::Severity::warning;
const LumfVersion currentVersion { 1, 9, 0 };

// Different factors give specifications that share a name but differ in content, which is what
// forces the writer to number its nodes. Equal factors give separate objects with equal content.
ColorSpecPtr scaledXyz(float factor, const std::string& specName)
{
    return ColorSpec::fromTrichromaticMatrix(ov::ColorMatrix::identity() * factor, false, specName);
}

} // namespace

TEST(ColorSpecStorage, SRGBWrittenIntoAnEmptyFile)
{
    ColorSpecFile scratch;
    LumfFile& file = scratch.file();
    const ColorSpecPtr& srgb = ColorSpec::sRGB_E();
    LumfColorSpecNode* node = srgb->writeToFile(&file, currentVersion);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getPath(), "/com.orvane.ColorSpecs/sRGB,E");
    // The write has registered the object under the node's path. That is why a second write
    // returns the existing node instead of making "sRGB,E_1", and why reading the node returns
    // `srgb` itself, not a copy.
    EXPECT_EQ(srgb->getFile(), &file);
    EXPECT_EQ(srgb->getCacheKey(), node->getPath());
    EXPECT_EQ(srgb->writeToFile(&file, currentVersion), node);
    EXPECT_EQ(ColorSpec::fromNode(node, false), srgb);

    std::map<std::string, lumf::ColorMatrixValues> matrices;
    ASSERT_TRUE(lumf::readColorMatrices(*node, matrices));
    const lumf::ColorMatrixValues& xyz = matrices.at("XYZ");
    // The stored matrix has one row per primary: its first three values are the X, Y and Z of red.
    // In `ov::ColorMatrix` the same numbers form the first column, so 0.2562249 is element (1, 0)
    // there but index 1 here.
    const float redRow[3] = { 0.4969210f, 0.2562249f, 0.0232932f };
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(xyz[i], redRow[i], 1e-5f) << i;

    // The dump comes from a separate Python script run on the closed file, so it shows what was
    // really stored, not what this library makes of it when reading.
    const std::string dump = scratch.dump("/com.orvane.ColorSpecs/sRGB,E");
    EXPECT_TRUE(contains(dump, "com.orvane.ColorMatrices/XYZ float32 3x3 ")) << dump;
    // Equal energy means X = Y = Z, so x = X / (X + Y + Z) = 1/3, and y likewise.
    EXPECT_TRUE(
        contains(dump, "com.orvane.Chromaticities/WhitePoint float32 2 0.3333333 0.3333333 []"))
        << dump;
    // 1.0.0 is stored as the absence of "Version".
    EXPECT_FALSE(contains(dump, "Version")) << dump;
    // The absence checks count only together with the positive ones above: an empty dump, as from
    // a script that failed to start, would pass them too.
    EXPECT_FALSE(contains(dump, "Type")) << dump;
    EXPECT_FALSE(contains(dump, "ToSpectralMatrix")) << dump;
}

TEST(ColorSpecStorage, NodesAreReusedOrNumbered)
{
    ColorSpecFile scratch;
    LumfFile& file = scratch.file();
    EXPECT_EQ(scaledXyz(0.5f, "sRGB")->writeToFile(&file, currentVersion)->getName(), "sRGB");
    EXPECT_EQ(scaledXyz(0.6f, "sRGB")->writeToFile(&file, currentVersion)->getName(), "sRGB_1");
    const ColorSpecPtr third = scaledXyz(0.7f, "sRGB");
    LumfColorSpecNode* node = third->writeToFile(&file, currentVersion);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getName(), "sRGB_2");

    // An equal colour specification made anew finds the node that holds it.
    EXPECT_EQ(scaledXyz(0.6f, "sRGB")->writeToFile(&file, currentVersion)->getName(), "sRGB_1");

    // Reopening discards the nodes and the ties to the old file, so the specification has to be
    // rebuilt from stored data and cannot be `third` handed back. The comparison below is
    // therefore by content.
    scratch.reopen(false);
    const ColorSpecPtr read
        = ColorSpec::fromNode(scratch.file().getNodeByPath("/com.orvane.ColorSpecs/sRGB_2"), false);
    ASSERT_NE(read, nullptr);
    // The suffix belongs to the node alone; the specification keeps the name it was written with.
    EXPECT_EQ(read->name, "sRGB");
    EXPECT_TRUE(read->isIdentical(*third));
    EXPECT_EQ(
        ColorSpec::fromNode(scratch.file().getNodeByPath("/com.orvane.ColorSpecs/sRGB_2"), false),
        read);
}

TEST(ColorSpecStorage, SpectralSpecsNeedTheirVersion)
{
    ColorSpecFile scratch;
    LumfFile& file = scratch.file();
    const ColorSpecPtr spectral
        = ColorSpec::fromSpectralWavelengthList({ 400, 500, 600 }, "Spectral");
    {
        // A refused write returns null and logs its reason, and does not throw. 1.6.0 is the last
        // revision before the required 1.6.1, so the pair of writes tests the exact boundary.
        LogCapture log;
        EXPECT_EQ(spectral->writeToFile(&file, { 1, 6, 0 }), nullptr);
        EXPECT_EQ(log.texts(warningSeverity),
            std::vector<std::wstring> { L"Color spec 'Spectral' not written to Lumf file: Lumf "
                                        L"1.6.0 does not support spectral color specs (requires "
                                        L"version 1.6.1)." });
    }
    LumfColorSpecNode* node = spectral->writeToFile(&file, { 1, 6, 1 });
    ASSERT_NE(node, nullptr);
    // `readFromFile` passes by the cached object that `fromNode` would return, so two reads of one
    // node give two distinct objects. Both must still equal the specification that was written.
    const ColorSpecPtr first = ColorSpec::readFromFile(&file, "/unknown", node, false);
    const ColorSpecPtr second = ColorSpec::readFromFile(&file, "/unknown", node, false);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    EXPECT_TRUE(first->isSpectral());
    EXPECT_TRUE(first->isIdentical(*second));
    EXPECT_TRUE(first->isIdentical(*spectral));

    const std::string dump = scratch.dump("/com.orvane.ColorSpecs/Spectral");
    EXPECT_TRUE(contains(dump, "Type string scalar Spectral")) << dump;
    // Spectral data needs 1.6.1, and that is what the node records. The sRGB node, written for
    // 1.9.0, records nothing because its minimum is 1.0.0.
    EXPECT_TRUE(contains(dump, "Version int32 3 1 6 1 []")) << dump;
    EXPECT_TRUE(contains(dump, "Wavelengths float32 3 400 500 600 []")) << dump;
}

TEST(ColorSpecStorage, ACanonicalisingReadReplacesTheCachedSpec)
{
    ColorSpecFile scratch;
    const ColorSpecPtr original = scaledXyz(0.5f, "plain");
    LumfColorSpecNode* node = original->writeToFile(&scratch.file(), currentVersion);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(ColorSpec::fromNode(node, false), original);

    // The canonicalising read cannot return `original`, which is not canonical. It builds a new
    // specification that takes over the cache entry: `original` loses its file and key, and even a
    // later read without canonicalising yields the new object.
    const ColorSpecPtr canonical = ColorSpec::fromNode(node, true);
    ASSERT_NE(canonical, nullptr);
    EXPECT_NE(canonical, original);
    EXPECT_TRUE(canonical->isCanonical(false));
    EXPECT_EQ(original->getFile(), nullptr);
    EXPECT_EQ(original->getCacheKey(), "");
    EXPECT_EQ(canonical->getFile(), &scratch.file());
    EXPECT_EQ(ColorSpec::fromNode(node, false), canonical);

    // A colour specification outliving its file is detached.
    scratch.reopen(true);
    EXPECT_EQ(canonical->getFile(), nullptr);
}

TEST(ColorSpecStorage, MalformedNodesGiveWarningsNotCrashes)
{
    ColorSpecFile scratch;
    LumfBaseNode& spec = scratch.spec();
    // One capture spans both reads, so the expected list at the end checks the order of the
    // warnings as well as their text.
    LogCapture log;

    spec.writeStringData("Type", L"Spectral");
    // Wavelengths must be a one-dimensional list. This 2x2 dataset counts as missing, and the read
    // still returns an object, one with no channels.
    writeFloats(spec, "Wavelengths", { 1, 2, 3, 4 }, { 2, 2 });
    const ColorSpecPtr spectral = ColorSpec::readFromFile(&scratch.file(), "/x", &spec, false);
    ASSERT_NE(spectral, nullptr);
    EXPECT_EQ(spectral->getNumChannels(), 0u);

    // "Type" is compared exactly: this is not a spectral specification.
    spec.writeStringData("Type", L"spectral");
    LumfBaseNode* toSpectral = lumf::getOrCreateToSpectralMatrix(spec, true, false);
    // Two rows of four samples describe two primaries, while the colour matrices imply three. The
    // reader reports the mismatch and leaves the reconstruction empty.
    writeFloats(*toSpectral, "Data", std::vector<float>(8, 0.5f), { 2, 4 });
    writeFloats(*toSpectral, "Wavelengths", { 400, 500, 600, 700 });
    const float identity[9] = { 1, 0, 0, 0, 1, 0, 0, 0, 1 };
    const float twice[9] = { 2, 0, 0, 0, 2, 0, 0, 0, 2 };
    // Both spellings are taken as the XYZ matrix. In name order capitals come before small
    // letters, so "XYZ" is read first and sets the values, and "xyz" with its different matrix is
    // the one ignored.
    lumf::setColorMatrix(spec, "xyz", identity, true, false);
    lumf::setColorMatrix(spec, "XYZ", twice, true, false);
    lumf::setColorMatrix(spec, "NotASpace", identity, true, false);
    // Evaluated in name order: "cRGB" sets the system matrix, "system" differs.
    lumf::setColorMatrix(spec, "system", identity, true, false);
    lumf::setColorMatrix(spec, "cRGB", twice, true, false);
    const ColorSpecPtr read = ColorSpec::fromNode(&spec, false);
    ASSERT_NE(read, nullptr);
    EXPECT_FALSE(read->isSpectral());
    const auto nonSpectral = boost::dynamic_pointer_cast<const NonSpectralColorSpec>(read);
    EXPECT_EQ(nonSpectral->reconstruction->basisSpectra.values.size(), 0);

    // The first message comes from `readFromFile`, the other five from `fromNode`. The three
    // matrix complaints follow name order ("NotASpace", "system", "xyz"); the checks on the
    // specification as a whole come after them.
    const std::vector<std::wstring> expected {
        L"Invalid spectral color spec 'spec' encountered in Lumf file: Missing wavelengths "
        L"specification.",
        L"Lumf color spec 'spec': Color matrix name 'NotASpace' unknown. Ignored.",
        L"Lumf color spec 'spec': Color matrix 'system': Inconsistent redefinition of system color "
        L"matrix. Ignored.",
        L"Lumf color spec 'spec': Color matrix 'xyz': Inconsistent definition w.r.t. XYZ color "
        L"matrix. Ignored.",
        L"Invalid color spec 'spec' encountered in Lumf file: Mismatch between number of primaries "
        L"and size of to-spectral matrix.",
        L"Lumf color spec 'spec': Unexpected system color matrix encountered (target color space "
        L"unknown). Ignored.",
    };
    EXPECT_EQ(log.texts(warningSeverity), expected);
}

// Data of a spectral specification is interpolated between neighbouring
// wavelengths: a repeated one would turn its colours into NaN.
TEST(ColorSpecStorage, SpectralWavelengthsThatDoNotStrictlyAscendAreInvalid)
{
    struct Case {
        const char* title;
        std::vector<float> wavelengths;
    };
    // Each list has a neighbouring pair for which "previous < next" is false: 500 and 500, 600 and
    // 500, or 400 and NaN. Comparisons with NaN are false both ways, so a check that looked for
    // "next <= previous" would let the last list through.
    const Case cases[] = {
        { "repeated", { 400, 500, 500, 600 } },
        { "descending", { 600, 500, 400 } },
        { "not a number", { 400, std::numeric_limits<float>::quiet_NaN(), 600 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        ColorSpecFile scratch;
        LumfBaseNode& spec = scratch.spec();
        spec.writeStringData("Type", L"Spectral");
        writeFloats(spec, "Wavelengths", c.wavelengths);
        LogCapture log;
        const ColorSpecPtr read = ColorSpec::readFromFile(&scratch.file(), "/x", &spec, false);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->getNumChannels(), 0u);
        EXPECT_FALSE(read->isValid());
        EXPECT_EQ(log.texts(warningSeverity),
            (std::vector<std::wstring> { L"Invalid spectral color spec 'spec' encountered in Lumf "
                                         L"file: Wavelengths do not strictly ascend." }));
    }
    // The counterpart: an ascending list in the same kind of node gives one channel per
    // wavelength, so the failures above are due to the values and not to the way the node is
    // built.
    ColorSpecFile scratch;
    scratch.spec().writeStringData("Type", L"Spectral");
    writeFloats(scratch.spec(), "Wavelengths", { 400, 500, 600 });
    EXPECT_EQ(
        ColorSpec::readFromFile(&scratch.file(), "/x", &scratch.spec(), false)->getNumChannels(),
        3u);
}

TEST(ColorSpecStorage, AgreeingMatricesAndTrichromaticMatrices)
{
    ColorSpecFile scratch;
    LumfBaseNode& spec = scratch.spec();
    // The sRGB matrix of a colour specification in sRGB (identity) agrees with its XYZ matrix.
    const ColorSpecPtr srgb = ColorSpec::sRGB_E();
    ASSERT_NE(srgb->writeToFile(&scratch.file(), currentVersion), nullptr);
    // The matrix leads from the first argument's space to the second's. Element (1, 0) is the Y
    // that one unit of red contributes.
    const ov::ColorMatrix toXyz = ColorSpec::trichromaticMatrix(*srgb, *ColorSpec::XYZ_E());
    EXPECT_NEAR(toXyz(1, 0), 0.2562249f, 1e-5f);

    LumfBaseNode* node = scratch.file().getNodeByPath("/com.orvane.ColorSpecs/sRGB,E");
    const float identity[9] = { 1, 0, 0, 0, 1, 0, 0, 0, 1 };
    lumf::setColorMatrix(*node, "sRGB,E", identity, true, true);
    LogCapture log;
    const ColorSpecPtr read = ColorSpec::fromNode(node, false);
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(log.texts(warningSeverity).empty());
    EXPECT_TRUE(read->isEquivalent(*srgb));

    // Without a node there is nothing to convert from, and the identity is returned instead of an
    // error.
    EXPECT_EQ(ColorSpec::trichromaticMatrixFromNode(nullptr, *srgb), ov::ColorMatrix::identity());
    const ov::ColorMatrix fromNode
        = ColorSpec::trichromaticMatrixFromNode(node, *ColorSpec::XYZ_E());
    EXPECT_NEAR(fromNode(1, 0), 0.2562249f, 1e-5f);
    const ColorSpecPtr spectral = ColorSpec::fromSpectralWavelengthList({ 500 }, "s");
    // The try block is used because `EXPECT_THROW` checks the type of an exception but not its
    // message. `ADD_FAILURE` is reached only if nothing is thrown.
    try {
        ColorSpec::trichromaticMatrix(*srgb, *spectral);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Only trichromatic color spaces supported");
    }
    (void)spec;
}
