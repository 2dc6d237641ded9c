/*
 * Checks how spectral projection specs are stored in the nodes of a Lumf file and read back. Most
 * tests fill the spec node of a fresh ColorSpecFile, through writeToNode or through lower-level
 * setters, read it with fromNode and compare the result with what went in. The text from dump()
 * pins the stored names, shapes and values, because a round trip alone would also pass if writer
 * and reader shared the same mistake. For incomplete or contradictory input, LogCapture collects
 * the warnings raised by the read. The last test works below the specs and hands single spectrum
 * nodes to their readers.
 */
#include "ColorSpecTestSupport.h"
#include "LogCapture.h"

#include <lumf/node/ColorSpecNodes.h>
#include <lumf/node/ResourceNodes.h>
#include <lumf/resource/Illuminants.h>
#include <lumf/resource/SpectralProjectionSpec.h>
#include <lumf/resource/SpectrumNodeReading.h>

#include <H5Tpublic.h>

#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using lumf::LumfBaseNode;
using lumf::test::ColorSpecFile;
using lumf::test::contains;
using lumf::test::LogCapture;
using lumf::test::writeFloats;
using namespace lumf::resource;

namespace {

// Rows are responses and columns are wavelengths (400, 500, 600, 700). The comma initialiser fills
// row by row, so the second response is 0, 0.2, 0.5, 0.6. Having two rows makes the projection
// non-trichromatic, which the test of ignored chromaticities depends on.
ov::SpectrumArray twoResponses()
{
    ov::SpectrumArray responses;
    responses.wavelengths = ov::VectorXf::LinSpaced(4, 400.0f, 700.0f);
    responses.values.resize(2, 4);
    responses.values << 0.1f, 0.4f, 0.3f, 0.0f, 0.0f, 0.2f, 0.5f, 0.6f;
    return responses;
}

// 31 samples from 400 to 700 lie 10 apart, hence the "31 400 410" expected in the dump of the
// light spectrum.
ov::Spectrum d65()
{
    ov::Spectrum light;
    getIlluminantSpectrum(
        Illuminant(Illuminant::D65), ov::VectorXf::LinSpaced(31, 400, 700), light);
    return light;
}

} // namespace

TEST(SpectralProjectionStorage, ANodeWithoutSpectralContentIsStandardXYZ)
{
    EXPECT_EQ(CanonicalSpectralProjectionSpec::fromNode(nullptr), nullptr);
    EXPECT_EQ(SpectralProjectionSpec::fromNode(nullptr, nullptr), nullptr);
    EXPECT_FALSE(SpectralProjectionSpec::XYZ()->writeToNode(nullptr, false));

    ColorSpecFile scratch;
    const ov::MatrixColorTransformPtr matrix
        = SpectralProjectionSpec::sRGB_EqualEnergy()->linearTransform;
    // Nothing has been written to this node, so the canonical part comes entirely from the
    // reader's fallback. The matrix is handed in by the caller and must come back as the same
    // object, since the comparison below is between pointers.
    const SpectralProjectionSpecPtr read
        = SpectralProjectionSpec::fromNode(&scratch.spec(), matrix);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->canonical->observer.value(), CIEObserver::CIE1931_2Degree);
    EXPECT_EQ(read->canonical->getEffectiveIlluminant().value(), Illuminant::E);
    EXPECT_TRUE(read->canonical->isStandardXYZ());
    EXPECT_EQ(read->linearTransform, matrix);
    EXPECT_TRUE(read->isValid());
}

TEST(SpectralProjectionStorage, TrichromaticProjectionsRoundTrip)
{
    ColorSpecFile scratch;
    const SpectralProjectionSpecPtr& srgb = SpectralProjectionSpec::sRGB_EqualEnergy();
    ASSERT_TRUE(srgb->writeToNode(&scratch.spec(), true));
    const SpectralProjectionSpecPtr read
        = SpectralProjectionSpec::fromNode(&scratch.spec(), nullptr);
    EXPECT_TRUE(read->isEquivalent(*srgb));
    EXPECT_EQ(read->chromaticities, srgb->chromaticities);

    const std::string dump = scratch.dump();
    EXPECT_TRUE(
        contains(dump, "com.orvane.Chromaticities/WhitePoint float32 2 0.3333333 0.3333333 []"))
        << dump;
    EXPECT_TRUE(contains(dump, "com.orvane.Chromaticities/RedPrimary float32 2 0.64 0.33 []"))
        << dump;
    EXPECT_TRUE(contains(dump, "com.orvane.TristimulusSpec/Observer string scalar CIE1931_2Degree"))
        << dump;
    // Observer and chromaticities are enough to restore this spec, so neither a method nor
    // spectral data may appear beside them.
    EXPECT_FALSE(contains(dump, "Method")) << dump;
    EXPECT_FALSE(contains(dump, "SpectralSpec")) << dump;
}

TEST(SpectralProjectionStorage, TheDefaultMethodOfALightSpectrumIsImplied)
{
    ColorSpecFile scratch;
    // make_shared forwards its arguments and cannot deduce a type from bare braces, so each empty
    // argument names its type. The illuminant is left unset because the light is given as a
    // spectrum.
    const auto written = boost::make_shared<const CanonicalSpectralProjectionSpec>(
        CIEObserver(CIEObserver::CIE1931_2Degree), std::vector<float> {}, ov::SpectrumArray {},
        TristimulusMethod(TristimulusMethod::Default), Illuminant(), d65(), ov::VectorXf {});
    ASSERT_TRUE(written->writeToNode(&scratch.spec(), false));
    const CanonicalSpectralProjectionSpecPtr read
        = CanonicalSpectralProjectionSpec::fromNode(&scratch.spec());
    // The dump below holds no Method, yet the reader returns Default instead of an unset method: a
    // stored light spectrum is enough to imply it.
    EXPECT_EQ(read->method.value(), TristimulusMethod::Default);
    EXPECT_EQ(read->lightSpectrum, written->lightSpectrum);
    EXPECT_TRUE(read->isEquivalent(*written));

    const std::string dump = scratch.dump();
    EXPECT_FALSE(contains(dump, "Method")) << dump;
    EXPECT_TRUE(contains(
        dump, "com.orvane.SpectralSpec/com.orvane.LightSpectrum/Wavelengths float32 31 400 410"))
        << dump;
}

TEST(SpectralProjectionStorage, ExplicitResponsesUseAnOlderSpectralSpecChild)
{
    ColorSpecFile scratch;
    LumfBaseNode& spec = scratch.spec();
    // The child exists under its unprefixed name before anything is written. The writer has to
    // fill that one; creating a prefixed sibling would leave two spectral children on the same
    // node.
    ASSERT_NE(spec.createChild("SpectralSpec", lumf::LumfSpectralSpecNode::staticTypeKey(), false),
        nullptr);
    const CanonicalSpectralProjectionSpec written(twoResponses(), ov::Spectrum {}, {});
    ASSERT_TRUE(written.writeToNode(&spec, false));
    EXPECT_FALSE(spec.hasChildNamed("com.orvane.SpectralSpec"));

    const CanonicalSpectralProjectionSpecPtr read
        = CanonicalSpectralProjectionSpec::fromNode(&spec);
    // Explicit responses stand in for observer and method, so both stay unset after reading. This
    // differs from the light spectrum case, where a missing method reads as Default.
    EXPECT_FALSE(read->observer.isSet());
    EXPECT_FALSE(read->method.isSet());
    EXPECT_EQ(read->spectralResponses.values, written.spectralResponses.values);
    EXPECT_EQ(read->spectralResponses.wavelengths, written.spectralResponses.wavelengths);
    EXPECT_TRUE(read->isIdentical(written));

    const std::string dump = scratch.dump();
    EXPECT_TRUE(contains(dump,
        "SpectralSpec/com.orvane.SpectralResponse/Data float32 2x4 0.1 0.4 0.3 0 0 0.2 0.5 0.6 []"))
        << dump;
}

TEST(SpectralProjectionStorage, IgnoredChromaticitiesAreReported)
{
    const float white[2] = { 0.3127f, 0.3290f };
    const float red[2] = { 0.64f, 0.33f };
    const float green[2] = { 0.30f, 0.60f };
    const float blue[2] = { 0.15f, 0.06f };
    {
        ColorSpecFile scratch;
        lumf::setPrimaries(scratch.spec(), red, green, blue, false);
        // Capturing starts after the node is set up, so the list compared below holds only what
        // the read itself logs.
        LogCapture log;
        const SpectralProjectionSpecPtr read
            = SpectralProjectionSpec::fromNode(&scratch.spec(), nullptr);
        EXPECT_TRUE(read->chromaticities.empty());
        EXPECT_EQ(log.texts(base::logging::Severity::warning),
            std::vector<std::wstring> { L"Lumf color spec 'spec': Incomplete chromaticities "
                                        L"specification encountered (both primaries and white "
                                        L"point must be given). Ignored." });
    }
    {
        ColorSpecFile scratch;
        CanonicalSpectralProjectionSpec(twoResponses(), ov::Spectrum {}, {})
            .writeToNode(&scratch.spec(), false);
        // A white point without primaries is incomplete as well, but with two channels only the
        // message about non-trichromatic spaces is expected. Exact comparison of the list also
        // rules out a second warning.
        lumf::setWhitePoint(scratch.spec(), white, false);
        LogCapture log;
        const SpectralProjectionSpecPtr read
            = SpectralProjectionSpec::fromNode(&scratch.spec(), nullptr);
        EXPECT_EQ(read->getNumChannels(), 2u);
        EXPECT_EQ(log.texts(base::logging::Severity::warning),
            std::vector<std::wstring> { L"Lumf color spec 'spec': Specification of "
                                        L"chromaticities not supported for non-trichromatic "
                                        L"color spaces. Ignored." });
    }
}

TEST(SpectralProjectionStorage, ANodeThatCannotProjectIsReturnedWithAWarning)
{
    ColorSpecFile scratch;
    // A method under no illuminant and without a light spectrum has no light.
    lumf::setTristimulusMethod(
        scratch.spec(), TristimulusMethod(TristimulusMethod::Default), false);
    LogCapture log;
    const SpectralProjectionSpecPtr read
        = SpectralProjectionSpec::fromNode(&scratch.spec(), nullptr);
    // An unusable node still gives an object, not null, so callers have to ask isValid() before
    // projecting with it.
    ASSERT_NE(read, nullptr);
    EXPECT_FALSE(read->isValid());
    // The canonical part complains first and the enclosing spec second, and the order is part of
    // the check. The extra parentheses keep the preprocessor from splitting the braced list at its
    // comma.
    EXPECT_EQ(log.texts(base::logging::Severity::warning),
        (std::vector<std::wstring> {
            L"Invalid or incompatible color spec 'spec' encountered in Lumf file: Could not "
            L"derive a valid (canonical) spectral projection.",
            L"Invalid or incompatible color spec 'spec' encountered in Lumf file: Could not "
            L"derive a valid spectral projection." }));
}

TEST(SpectralProjectionStorage, MalformedSpectrumNodesReadAsEmpty)
{
    ColorSpecFile scratch;
    LumfBaseNode& spec = scratch.spec();
    EXPECT_TRUE(lumf::readSpectrumFromNode(nullptr).values.empty());
    EXPECT_EQ(lumf::readSpectrumArrayFromNode(nullptr).values.size(), 0);

    // The two flags are the outcomes expected from the two readers on the same node. Rank one can
    // pass only as a spectrum and rank two only as an array, so no case sets both.
    struct Case {
        const char* name;
        std::vector<float> data;
        std::vector<std::uint64_t> dims;
        std::vector<float> wavelengths;
        bool spectrum;
        bool array;
    };
    // To be accepted, wavelengths must match the last dimension in number and rise strictly: { 2,
    // 2 } with 500, 600 passes, with 500 alone or 500, 500 it does not. NaN has its own case
    // because every ordered comparison with it is false, so a test that merely looks for a falling
    // or equal pair would miss it.
    const Case cases[] = {
        { "good", { 1, 2, 3, 4 }, { 2, 2 }, { 500, 600 }, false, true },
        { "goodSpectrum", { 1, 2 }, { 2 }, { 500, 600 }, true, false },
        { "rankOne", { 1, 2, 3, 4 }, { 4 }, { 1, 2, 3, 4 }, true, false },
        { "rankThree", { 1, 2, 3, 4 }, { 1, 2, 2 }, { 500, 600 }, false, false },
        { "shortWavelengths", { 1, 2, 3, 4 }, { 2, 2 }, { 500 }, false, false },
        { "noWavelengths", { 1, 2, 3, 4 }, { 2, 2 }, {}, false, false },
        { "noData", {}, {}, { 500, 600 }, false, false },
        // Spectra are interpolated between neighbouring wavelengths.
        { "repeatedWavelengths", { 1, 2, 3, 4 }, { 2, 2 }, { 500, 500 }, false, false },
        { "descendingWavelengths", { 1, 2, 3, 4 }, { 2, 2 }, { 600, 500 }, false, false },
        { "repeatedSpectrumWavelengths", { 1, 2, 3 }, { 3 }, { 500, 600, 600 }, false, false },
        { "notANumber", { 1, 2, 3, 4 }, { 2, 2 }, { std::numeric_limits<float>::quiet_NaN(), 600 },
            false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LumfBaseNode* node = lumf::getOrCreateSpectrumArrayChild(spec, c.name, true);
        ASSERT_NE(node, nullptr);
        // An empty list means that the dataset is absent from the node, not that it is stored with
        // zero elements.
        if (!c.data.empty())
            writeFloats(*node, "Data", c.data, c.dims);
        if (!c.wavelengths.empty())
            writeFloats(*node, "Wavelengths", c.wavelengths);
        const ov::Spectrum spectrum = lumf::readSpectrumFromNode(node);
        EXPECT_EQ(!spectrum.values.empty(), c.spectrum);
        // Holds for rejected input too: wavelengths must not survive when the values are dropped,
        // or the two would disagree in length.
        EXPECT_EQ(spectrum.wavelengths.size(), spectrum.values.size());
        const ov::SpectrumArray array = lumf::readSpectrumArrayFromNode(node);
        EXPECT_EQ(array.values.size() != 0, c.array);
        EXPECT_EQ(array.wavelengths.size(), array.values.cols());
    }
    const ov::SpectrumArray good = lumf::readSpectrumArrayFromNode(spec.getChild("good"));
    // Tells the storage order apart: 1, 2, 3, 4 as 2x2 has 3 at (1, 0) when read by rows, but 2
    // when read by columns.
    EXPECT_EQ(good.values(1, 0), 3.0f);
    EXPECT_EQ(good.wavelengths[1], 600.0f);
}
