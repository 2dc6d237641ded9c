/*
 * Tests the helper functions that read and write a colour specification node in a file: its type,
 * matrices, chromaticities, tristimulus names, spectral children and cached entry. Tests start
 * from a scratch file, change its node through the helpers or by raw writes, then read the data
 * back or search a text dump for the stored form. Setters take flags for whether existing data may
 * be replaced and whether the cached specification is dropped. The node belongs to the scratch
 * file, so that file has to outlive each reference to it.
 */
#include "ColorSpecTestSupport.h"
#include "LogCapture.h"

#include <lumf/node/ColorSpecNodes.h>
#include <lumf/node/ResourceNodes.h>
#include <lumf/resource/ColorSpecCacheEntry.h>

#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

#include <optional>

using lumf::ColorMatrixValues;
using lumf::LumfBaseNode;
using lumf::LumfVersion;
using lumf::resource::CIEObserver;
using lumf::resource::ColorSpecType;
using lumf::resource::Illuminant;
using lumf::resource::TristimulusMethod;
using lumf::test::ColorSpecFile;
using lumf::test::writeFloats;

namespace {

const ColorMatrixValues identityMatrix = { 1, 0, 0, 0, 1, 0, 0, 0, 1 };
// Nine different values, so swapped rows and columns or a shifted read would show in a comparison.
const ColorMatrixValues countingMatrix = { 1, 2, 3, 4, 5, 6, 7, 8, 9 };

} // namespace

TEST(ColorSpecNodes, TheTypeFollowsTheVersionUntilSpecsCarryATypeName)
{
    // An absent `version` or a null `type` means that the item is not written to the node at all.
    struct Case {
        std::optional<LumfVersion> version;
        bool wavelengths;
        const wchar_t* type;
        ColorSpecType::value_type expected;
        LumfVersion required;
    };
    const LumfVersion spectral { 1, 6, 1 };
    const LumfVersion plain { 1, 0, 0 };
    // Without a type name, wavelengths make the node spectral at version 1.6.0 but not at 1.5.0 or
    // 1.7.0. The required version follows the type name instead: "Spectral" asks for 1.6.1 even
    // where the old stamp makes the type read as non-spectral. An unknown name is neither of the
    // two types and comes back as value 2.
    const Case cases[] = {
        { LumfVersion { 1, 6, 0 }, true, nullptr, ColorSpecType::Spectral, plain },
        { LumfVersion { 1, 5, 0 }, true, nullptr, ColorSpecType::NonSpectral, plain },
        { LumfVersion { 1, 6, 0 }, false, nullptr, ColorSpecType::NonSpectral, plain },
        // An old stamp wins over a "Type" the colour specification could not have had.
        { LumfVersion { 1, 5, 0 }, false, L"Spectral", ColorSpecType::NonSpectral, spectral },
        { LumfVersion { 1, 7, 0 }, false, L"Spectral", ColorSpecType::Spectral, spectral },
        { std::nullopt, false, L"Spectral", ColorSpecType::Spectral, spectral },
        { LumfVersion { 1, 7, 0 }, true, nullptr, ColorSpecType::NonSpectral, plain },
        { std::nullopt, false, nullptr, ColorSpecType::NonSpectral, plain },
        { std::nullopt, false, L"NonSpectral", ColorSpecType::NonSpectral, plain },
        { std::nullopt, false, L"Hyperspectral", ColorSpecType::value_type(2), plain },
    };
    for (const Case& c : cases) {
        // Labels failures with the version as one number: 1.6.0 becomes 100 + 60 + 0 = 160, and no
        // version is -1.
        SCOPED_TRACE(testing::Message()
            << (c.version ? c.version->major * 100 + c.version->minor * 10 + c.version->revision
                          : -1)
            << " " << c.wavelengths << " " << (c.type ? "type" : "-"));
        // A fresh file per case, so that a version, wavelengths or type written by one case cannot
        // affect the next.
        ColorSpecFile scratch;
        LumfBaseNode& spec = scratch.spec();
        if (c.version)
            spec.writeVersionData(
                "Version", c.version->major, c.version->minor, c.version->revision);
        if (c.wavelengths)
            writeFloats(spec, "Wavelengths", { 400, 500, 600 });
        if (c.type)
            spec.writeStringData("Type", c.type);
        EXPECT_EQ(lumf::getColorSpecType(spec).value(), c.expected);
        EXPECT_EQ(lumf::getColorSpecRequiredVersion(spec), c.required);
    }
}

TEST(ColorSpecNodes, TypeNamesWithoutAReadableType)
{
    ColorSpecFile scratch;
    LumfBaseNode& spec = scratch.spec();
    const ColorSpecType spectral(ColorSpecType::Spectral);
    // With no type stored, the caller's fallback is returned, or NonSpectral if none is passed.
    EXPECT_EQ(lumf::readColorSpecTypeName(spec, spectral), spectral);
    EXPECT_EQ(lumf::readColorSpecTypeName(spec).value(), ColorSpecType::NonSpectral);
    spec.writeStringData("Type", L"");
    // An empty name counts as stored, so the fallback no longer applies and the result is unset.
    EXPECT_FALSE(lumf::readColorSpecTypeName(spec, spectral).isSet());
}

TEST(ColorSpecNodes, ColorMatricesAreWrittenOnlyWhenAllowedAndReadWhenComplete)
{
    ColorSpecFile scratch;
    LumfBaseNode& spec = scratch.spec();
    std::map<std::string, ColorMatrixValues> matrices;
    EXPECT_FALSE(lumf::readColorMatrices(spec, matrices));

    // The first flag allows replacing an existing matrix. Writing a new one works without it, but
    // the second write is refused and must leave the first values in place.
    EXPECT_TRUE(lumf::setColorMatrix(spec, "XYZ", countingMatrix.data(), false, false));
    EXPECT_FALSE(lumf::setColorMatrix(spec, "XYZ", identityMatrix.data(), false, false));
    ASSERT_TRUE(lumf::readColorMatrices(spec, matrices));
    EXPECT_EQ(matrices.at("XYZ"), countingMatrix);
    EXPECT_TRUE(lumf::setColorMatrix(spec, "XYZ", identityMatrix.data(), true, false));
    EXPECT_TRUE(lumf::setColorMatrix(spec, "LMS", countingMatrix.data(), false, false));

    // A matrix of another size is no colour matrix and must not be read past.
    writeFloats(*spec.getChild("com.orvane.ColorMatrices"), "Short", { 1, 2, 3 });
    // Twelve values would fill the nine of a matrix, yet the entry is skipped and not cut down to
    // size.
    writeFloats(*spec.getChild("com.orvane.ColorMatrices"), "Long", std::vector<float>(12, 1.0f));
    // Reading must replace the map's contents, so this entry has to be gone afterwards.
    matrices["stale"] = countingMatrix;
    ASSERT_TRUE(lumf::readColorMatrices(spec, matrices));
    EXPECT_EQ(matrices,
        (std::map<std::string, ColorMatrixValues> {
            { "LMS", countingMatrix }, { "XYZ", identityMatrix } }));

    const std::string dump
        = scratch.dump(std::string(ColorSpecFile::specPath) + "/com.orvane.ColorMatrices");
    // The dump shows the stored shape, 3x3 and not a flat list of nine, with the values in row
    // order.
    EXPECT_NE(dump.find("LMS float32 3x3 1 2 3 4 5 6 7 8 9 []"), std::string::npos) << dump;
    EXPECT_NE(dump.find("XYZ float32 3x3 1 0 0 0 1 0 0 0 1 []"), std::string::npos) << dump;
}

TEST(ColorSpecNodes, ChromaticitiesNeedTheirGroupAndTwoValues)
{
    ColorSpecFile scratch;
    LumfBaseNode& spec = scratch.spec();
    float xy[2] = {};
    // The group of chromaticities does not exist yet, which is reported as false and not as an
    // error.
    EXPECT_FALSE(lumf::getWhitePoint(spec, xy));

    const float red[2] = { 0.64f, 0.33f };
    const float green[2] = { 0.30f, 0.60f };
    const float blue[2] = { 0.15f, 0.06f };
    const float white[2] = { 0.3127f, 0.3290f };
    ASSERT_TRUE(lumf::setPrimaries(spec, red, green, blue, false));
    ASSERT_TRUE(lumf::setWhitePoint(spec, white, false));
    std::vector<std::pair<float, float>> primaries;
    ASSERT_TRUE(lumf::getPrimaries(spec, primaries));
    // The order of the result is red, green, blue, whatever order the file stores them in.
    EXPECT_EQ(primaries,
        (std::vector<std::pair<float, float>> {
            { 0.64f, 0.33f }, { 0.30f, 0.60f }, { 0.15f, 0.06f } }));
    ASSERT_TRUE(lumf::getWhitePoint(spec, xy));
    EXPECT_EQ(xy[1], 0.3290f);

    // Reading stops at the first primary that fails: green is not read.
    LumfBaseNode& group = *spec.getChild("com.orvane.Chromaticities");
    group.removeData("RedPrimary");
    // The -1 pairs mark entries that the failed read has not touched.
    primaries.assign(3, { -1.0f, -1.0f });
    EXPECT_FALSE(lumf::getPrimaries(spec, primaries));
    EXPECT_EQ(primaries[1], std::make_pair(-1.0f, -1.0f));
    // Read one by one, a missing red primary does not keep green from being read.
    EXPECT_FALSE(lumf::getRedPrimary(spec, xy));
    EXPECT_TRUE(lumf::getGreenPrimary(spec, xy));

    // Three values are refused although the first two alone would form a valid pair.
    writeFloats(group, "WhitePoint", { 0.3f, 0.3f, 0.4f });
    EXPECT_FALSE(lumf::getWhitePoint(spec, xy));

    const std::string dump = scratch.dump();
    EXPECT_NE(dump.find("com.orvane.Chromaticities/BluePrimary float32 2 0.15 0.06 []"),
        std::string::npos)
        << dump;
}

TEST(ColorSpecNodes, TristimulusNamesKeepUnknownNamesAndUnsetRemoves)
{
    ColorSpecFile scratch;
    LumfBaseNode& spec = scratch.spec();
    EXPECT_FALSE(lumf::getTristimulusIlluminant(spec).isSet());

    lumf::setTristimulusObserver(spec, CIEObserver(L"CIE2006"), false);
    lumf::setTristimulusMethod(spec, TristimulusMethod(TristimulusMethod::Default), false);
    // A name given as text must survive the round trip, so both the numeric value and the spelling
    // are checked below.
    lumf::setTristimulusIlluminant(spec, Illuminant(L"LED-B3"), false);
    EXPECT_EQ(lumf::getTristimulusObserver(spec).value(), CIEObserver::CIE2006);
    EXPECT_EQ(lumf::getTristimulusMethod(spec).value(), TristimulusMethod::Default);
    const Illuminant led = lumf::getTristimulusIlluminant(spec);
    EXPECT_EQ(int(led.value()), 13);
    EXPECT_EQ(led.wstring(), L"LED-B3");

    // Writing an unset value removes the dataset, so an earlier illuminant cannot linger in the
    // file.
    lumf::setTristimulusIlluminant(spec, Illuminant(), false);
    EXPECT_FALSE(spec.getChild("com.orvane.TristimulusSpec")->hasDataset("Illuminant"));
    // Written directly to the node, bypassing the setter, to show that a stored empty name also
    // reads as unset.
    spec.getChild("com.orvane.TristimulusSpec")->writeStringData("Method", L"");
    EXPECT_FALSE(lumf::getTristimulusMethod(spec).isSet());

    const std::string dump = scratch.dump();
    EXPECT_NE(
        dump.find("com.orvane.TristimulusSpec/Observer string scalar CIE2006"), std::string::npos)
        << dump;
}

TEST(ColorSpecNodes, SpectralChildrenUnderTheirCurrentOrOlderName)
{
    ColorSpecFile scratch;
    LumfBaseNode& spec = scratch.spec();
    EXPECT_EQ(lumf::getSpectralSpec(spec), nullptr);
    // With creation switched off, a missing child gives null and leaves the node as it was.
    EXPECT_EQ(lumf::getOrCreateSpectralSpec(spec, false, false), nullptr);

    LumfBaseNode* legacy
        = spec.createChild("SpectralSpec", lumf::LumfSpectralSpecNode::staticTypeKey(), false);
    ASSERT_NE(legacy, nullptr);
    EXPECT_EQ(lumf::getSpectralSpec(spec), legacy);
    // Creation is allowed here, but the child under the older name is found first. A second child
    // under the current name would split the data between two places.
    EXPECT_EQ(lumf::getOrCreateSpectralSpec(spec, true, false), legacy);
    EXPECT_FALSE(spec.hasChildNamed("com.orvane.SpectralSpec"));

    lumf::LumfSpectralSpecNode& spectral = *lumf::getSpectralSpec(spec);
    EXPECT_EQ(lumf::getSpectralResponse(spectral), nullptr);
    // Works inside the older child just found, so new parts are stored beneath its older name, as
    // the dump check at the end confirms.
    lumf::LumfSpectrumArrayNode* response = lumf::getOrCreateSpectralResponse(spectral, true);
    ASSERT_NE(response, nullptr);
    EXPECT_EQ(lumf::getSpectralResponse(spectral), response);
    lumf::LumfSpectrumNode* light = lumf::getOrCreateLightSpectrum(spectral, true);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(lumf::getLightSpectrum(spectral), light);
    // Null until the next call creates it, so the lookup itself must not create the matrix node.
    EXPECT_EQ(lumf::getToSpectralMatrix(spec), nullptr);
    ASSERT_NE(lumf::getOrCreateToSpectralMatrix(spec, true, false), nullptr);

    const std::string dump = scratch.dump();
    EXPECT_NE(dump.find("SpectralSpec/com.orvane.LightSpectrum/"), std::string::npos) << dump;
    EXPECT_NE(dump.find("ToSpectralMatrix/"), std::string::npos) << dump;
}

TEST(ColorSpecNodes, TouchingDropsTheCachedSpecOfThatNodeOnly)
{
    ColorSpecFile scratch;
    LumfBaseNode& spec = scratch.spec();
    lumf::LumfFile& file = scratch.file();
    // Two entries under different paths, to tell dropping one specification from clearing the
    // whole cache.
    const auto mine = boost::make_shared<lumf::LumfFile::ColorSpecCacheEntry>();
    const auto other = boost::make_shared<lumf::LumfFile::ColorSpecCacheEntry>();
    file.cacheColorSpec(spec.getPath(), mine);
    file.cacheColorSpec("/com.orvane.ColorSpecs/other", other);

    // The last flag is off, so the matrix is written while the cached entry stays attached to the
    // file.
    lumf::setColorMatrix(spec, "XYZ", identityMatrix.data(), true, false);
    EXPECT_EQ(mine->getFile(), &file);
    lumf::setColorMatrix(spec, "XYZ", identityMatrix.data(), true, true);
    // Code that still holds the entry can see that it was dropped, because it no longer names a
    // file. The lookup by path must miss as well.
    EXPECT_EQ(mine->getFile(), nullptr);
    EXPECT_EQ(file.getCachedColorSpec(spec.getPath()), nullptr);
    EXPECT_EQ(file.getCachedColorSpec("/com.orvane.ColorSpecs/other"), other);
}

TEST(ColorSpecNodes, WritersOnAReadOnlyFileWriteNothing)
{
    ColorSpecFile scratch;
    // The node reference is taken only after reopening, since it has to belong to the file that is
    // now open read-only.
    scratch.reopen(true);
    LumfBaseNode& spec = scratch.spec();
    // Starts after the reopening, so the warnings counted below come from the refused writes.
    lumf::test::LogCapture log;
    const float white[2] = { 0.3f, 0.3f };
    EXPECT_FALSE(lumf::setColorMatrix(spec, "XYZ", identityMatrix.data(), true, true));
    EXPECT_FALSE(lumf::setWhitePoint(spec, white, true));
    // This result is not checked, so a refused write has to show in the child count and the log
    // below.
    lumf::setTristimulusObserver(spec, CIEObserver(CIEObserver::CIE2006), true);
    EXPECT_EQ(lumf::getOrCreateSpectralSpec(spec, true, true), nullptr);
    // The setters store their data in child groups, so a count of zero shows that not even an
    // empty group was left behind.
    EXPECT_EQ(spec.getNumChildren(), 0u);
    EXPECT_FALSE(log.texts(base::logging::Severity::warning).empty());
}
