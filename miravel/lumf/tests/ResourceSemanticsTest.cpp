/*
 * Checks the free functions that describe resource semantics, integer codes for what a resource
 * holds: its default path, key, display name, parameter type, channel labels, default value and
 * owning feature. Each test passes plain codes or named constants and compares the answers with
 * literal tables. The image test alone carries state, one buffer that is reused from call to call.
 * Codes outside the table have fixed fallback answers, and these are pinned like the table
 * entries. Feature membership is checked in both directions, from semantic to feature and back.
 */
#include <lumf/node/ResourceSemantics.h>

#include <ov/image/Image.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

using lumf::RepresentationClass;
using lumf::RepresentationParameterType;
using Labels = std::vector<std::wstring>;

// Slashes and backslashes are stripped from both ends of the prefix, and what is left goes before
// the default location with one slash. A prefix whose last component is already the location's
// first folder gives the bare location, so "Group/SpecularModel" loses "Group" as well. That match
// takes whole components, which makes "SpecularModelX" an ordinary prefix. Separators inside a
// prefix stay untouched, and a semantic without a location gives an empty string even when a
// prefix is passed.
TEST(ResourceSemantics, DefaultResourceLocations)
{
    const struct {
        int semantic;
        const char* prefix;
        const char* location;
    } cases[] = {
        { 3, "", "SpecularModel/SpecularAmount" },
        { 3, "/Group/", "Group/SpecularModel/SpecularAmount" },
        { 3, "Group/SpecularModel", "SpecularModel/SpecularAmount" },
        { 3, "\\\\Group\\\\SpecularModel//", "SpecularModel/SpecularAmount" },
        { 3, "A//B\\C", "A//B\\C/SpecularModel/SpecularAmount" },
        { 3, "//", "SpecularModel/SpecularAmount" },
        { 3, "SpecularModelX", "SpecularModelX/SpecularModel/SpecularAmount" },
        { 21, "", "TabulatedBrdf/Color" },
        { 32, "", "SpecularModel/GaussianLobes" },
        { 7, "", "SpecularModel/AnisotropicRotation" },
        { 20, "", "TransmissionModel/InternalReflectionAmount" },
        { 31, "", "DecorrelatedFullMatrixFactorization/SynthLUT" },
        { 37, "", "" },
        { 37, "Group", "" },
        { -1, "", "" },
        { 1000, "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(lumf::getDefaultResourceLocation(c.semantic, c.prefix), c.location)
            << c.semantic << " with prefix " << c.prefix;
}

// 37 is the first code past the table. The fallbacks are not all empty: labels, suffix, feature
// and the surface map answer have values of their own, so an unknown code cannot be recognised by
// those. An empty key does mark it, since every code in the table has a key.
TEST(ResourceSemantics, ValuesAboveTheTableAreUnknown)
{
    for (int semantic : { 37, 38, 1000 }) {
        EXPECT_EQ(lumf::getResourceSemanticKey(semantic), "");
        EXPECT_EQ(lumf::getResourceSemanticDisplayName(semantic), "");
        EXPECT_FALSE(lumf::getResourceSemanticParameterType(semantic).isSet());
        EXPECT_EQ(lumf::getResourceSemanticChannelCount(semantic), 0);
        // The same labels as for an unset parameter type, which is what an unknown semantic
        // reports.
        EXPECT_EQ(
            lumf::getResourceSemanticChannelNames(semantic), (Labels { L"V", L"U", L"Params" }));
        EXPECT_EQ(lumf::getResourceSemanticSuffix(semantic), L"_unknown");
        EXPECT_EQ(lumf::getResourceSemanticDefault(semantic, false), 0.0f);
        EXPECT_EQ(lumf::getResourceSemanticDefault(semantic, true), 0.0f);
        // Feature 23 lists no semantics, so an unknown code gets a feature that does not list it
        // in return.
        EXPECT_EQ(lumf::getFeatureOfResourceSemantic(semantic), 23);
        // True is the fallback here, so this predicate does not show that a code is known.
        EXPECT_TRUE(lumf::isSurfaceMapSemantic(semantic));
    }
}

// The flag changes three of these semantics: both Lobes entries drop from 0.5 to 0, and
// TransmissionColor rises from 0 to 1. The remaining rows give the same default either way. The
// comparison is exact, which works because both sides are the same float literals rather than
// computed values.
TEST(ResourceSemantics, DefaultsWithAndWithoutTheLayerFlag)
{
    const struct {
        int semantic;
        float plain;
        float inLayer;
    } cases[] = {
        { lumf::SpecularLobes, 0.5f, 0.0f },
        { lumf::TransmissionColor, 0.0f, 1.0f },
        { lumf::TransmissionLobes, 0.5f, 0.0f },
        { lumf::SpecularDiffuseRoughnessThreshold, 0.3f, 0.3f },
        { lumf::SheenLobes, 0.5f, 0.5f },
        { lumf::SpecularGaussianLobes, 0.5f, 0.5f },
        { lumf::SpecularColor, 1.0f, 1.0f },
        { lumf::DiffuseColor, 0.0f, 0.0f },
        // The four heights differ.
        { lumf::SvbrdfHeight, 1.0f, 1.0f },
        { lumf::SpecularHeight, 1.0f, 1.0f },
        { lumf::DisplacementHeight, 0.0f, 0.0f },
        { lumf::DiffuseHeight, 0.0f, 0.0f },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lumf::getResourceSemanticDefault(c.semantic, false), c.plain) << c.semantic;
        EXPECT_EQ(lumf::getResourceSemanticDefault(c.semantic, true), c.inLayer) << c.semantic;
    }
}

TEST(ResourceSemantics, KeysNeedTheFeatureToIdentifyASemantic)
{
    // Every pair of feature and key names exactly one semantic, while keys
    // such as "Color" and "Data" alone are shared.
    std::set<std::pair<int, std::string>> pairs;
    // A multiset, because the shared keys are found by counting how often each one occurs.
    std::multiset<std::string> keys;
    for (int semantic = 0; semantic < lumf::resourceSemanticCount; ++semantic) {
        const std::string key = lumf::getResourceSemanticKey(semantic);
        EXPECT_FALSE(key.empty()) << semantic;
        // The set drops a pair it already holds, so its final size falls short of the semantic
        // count by the number of collisions.
        pairs.emplace(lumf::getFeatureOfResourceSemantic(semantic), key);
        keys.insert(key);
    }
    // Specular model: Lobes is both 5 and the Gaussian 32; every other pair is unique.
    EXPECT_EQ(pairs.size(), static_cast<std::size_t>(lumf::resourceSemanticCount - 1));
    for (const char* shared : { "Color", "Normal", "IOR", "Height", "Lobes", "Alpha", "Fresnel",
             "SpecularAmount", "Data" })
        EXPECT_GT(keys.count(shared), 1u) << shared;

    // Key and display name are separate entries: the key here is "Data" while the user sees
    // "Color". One cannot be derived from the other.
    EXPECT_EQ(lumf::getResourceSemanticKey(lumf::TabulatedBrdfData), "Data");
    EXPECT_EQ(lumf::getResourceSemanticDisplayName(lumf::TabulatedBrdfData), "Color");
    EXPECT_EQ(lumf::getResourceSemanticKey(lumf::FlakesBtfData), "Data");
    EXPECT_EQ(lumf::getResourceSemanticDisplayName(lumf::FlakesBtfData), "Color");
    EXPECT_EQ(lumf::getResourceSemanticDisplayName(lumf::SpecularGaussianLobes), "Gaussian Lobes");
}

TEST(ResourceSemantics, EveryKnownSemanticBelongsToExactlyOneFeature)
{
    // Counting shows both kinds of mistake: a semantic missing from the lists counts 0, and one
    // listed under two features counts 2.
    std::multiset<int> listed;
    // The range must cover every feature that owns semantics, or the count of 1 below fails for
    // those left out.
    for (int feature = 0; feature <= 23; ++feature)
        for (int semantic : lumf::getResourceSemanticsOfFeature(feature)) {
            listed.insert(semantic);
            EXPECT_EQ(lumf::getFeatureOfResourceSemantic(semantic), feature) << semantic;
        }
    for (int semantic = 0; semantic < lumf::resourceSemanticCount; ++semantic)
        EXPECT_EQ(listed.count(semantic), 1u) << semantic;

    // The vector comparison pins the order as well as the members. It is not numeric: 9 comes
    // before 7, and 35 before 32.
    EXPECT_EQ(lumf::getResourceSemanticsOfFeature(4),
        (std::vector<int> { 2, 3, 4, 5, 6, 9, 7, 8, 35, 32 }));
    EXPECT_EQ(lumf::getFeatureDisplayName(22), "Sheen Model");
    EXPECT_EQ(lumf::getFeatureDisplayName(17), "Decorrelated Full Matrix Factorization");
    // An empty display name does not mean an unsupported feature, as 23 and 24 have no name here
    // yet count as supported.
    for (int feature : { -1, 23, 24, 28 })
        EXPECT_EQ(lumf::getFeatureDisplayName(feature), "") << feature;
    EXPECT_TRUE(lumf::getResourceSemanticsOfFeature(0).empty());
    EXPECT_TRUE(lumf::getResourceSemanticsOfFeature(23).empty());
}

TEST(ResourceSemantics, LayoutLabelsAndChannelCounts)
{
    using Type = RepresentationParameterTypeBase;
    EXPECT_EQ(lumf::getResourceSemanticChannelNames(lumf::TabulatedBrdfData),
        (Labels { L"ThetaH", L"ThetaD", L"R,G,B" }));
    EXPECT_EQ(lumf::getResourceSemanticChannelNames(lumf::FactorizationSynthLUT),
        (Labels { L"V", L"U", L"Index" }));
    EXPECT_EQ(lumf::getResourceSemanticChannelNames(lumf::SpecularGaussianLobes),
        (Labels { L"Angles", L"V", L"U", L"Params" }));
    EXPECT_EQ(lumf::getResourceSemanticChannelNames(lumf::SpecularAnisoRotation),
        (Labels { L"V", L"U", L"Angle" }));
    EXPECT_EQ(lumf::getResourceSemanticChannelNames(lumf::VolumetricPhaseFuncG),
        (Labels { L"V", L"U", L"Params" }));

    // Indexed directly by the numeric parameter type, so the order must follow the type values and
    // each known type needs an entry. For example, type 3 expects "Height" after V and U.
    const wchar_t* channelLabels[] = { L"R,G,B", L"X,Y,Z", L"Params", L"Height", L"Alpha", L"Angle",
        L"Params", L"R,G,B,Alpha", L"IOR", L"Params" };
    for (auto type : RepresentationParameterType::allKnownValues())
        EXPECT_EQ(lumf::getParameterTypeLayout(RepresentationParameterType(type)),
            (Labels { L"V", L"U", channelLabels[type] }))
            << type;
    EXPECT_EQ(lumf::getParameterTypeLayout(RepresentationParameterType()),
        (Labels { L"V", L"U", L"Params" }));
    // A type known only by its text is handled like an unset one.
    EXPECT_EQ(lumf::getParameterTypeLayout(RepresentationParameterType(std::wstring(L"Glitter"))),
        (Labels { L"V", L"U", L"Params" }));

    // Lobes of a specular model depend on the model; sheen and transmission have one.
    EXPECT_EQ(lumf::getResourceSemanticChannelCount(lumf::SpecularLobes), 0);
    EXPECT_EQ(lumf::getResourceSemanticChannelCount(lumf::SpecularGaussianLobes), 0);
    EXPECT_EQ(lumf::getResourceSemanticChannelCount(lumf::SheenLobes), 1);
    EXPECT_EQ(lumf::getResourceSemanticChannelCount(lumf::TransmissionLobes), 1);

    // These codes lie inside the table, so a missing parameter type does not by itself mean an
    // unknown semantic.
    for (int untyped : { 8, 20, 29, 31 })
        EXPECT_FALSE(lumf::getResourceSemanticParameterType(untyped).isSet()) << untyped;
    EXPECT_EQ(lumf::getResourceSemanticParameterType(lumf::VolumetricSigmaS), Type::Color);
    EXPECT_EQ(lumf::getResourceSemanticSuffix(lumf::SpecularGaussianLobes), L"_r");
    EXPECT_EQ(
        lumf::getResourceSemanticSuffix(lumf::SpecularDiffuseRoughnessThreshold), L"_diffrough");
}

TEST(ResourceSemantics, DefaultImages)
{
    // One image serves all the calls below, which shows that each call sets size and content
    // regardless of what the image held before. The element count is the product of the last four
    // arguments, as in 2 * 3 * 1 * 3 = 18.
    ov::Image<float> image;
    lumf::convertResourceImageForSemantic(lumf::SpecularNormal, false, image, 2, 3, 1, 3);
    ASSERT_EQ(image.getElementCount(), 18u);
    // A normal of three channels defaults to (0, 0, 1) in each pixel instead of one value for all
    // channels.
    for (std::uint64_t pixel = 0; pixel < 6; ++pixel) {
        EXPECT_EQ(image.getData()[3 * pixel], 0.0f);
        EXPECT_EQ(image.getData()[3 * pixel + 1], 0.0f);
        EXPECT_EQ(image.getData()[3 * pixel + 2], 1.0f);
    }

    // The same size again keeps the buffer, yet the whole of it is filled anew.
    image.getData()[0] = 7.0f;
    // With the layer flag TransmissionColor defaults to 1, so the 7 left in the first element
    // would show if the fill were skipped for an unchanged size.
    lumf::convertResourceImageForSemantic(lumf::TransmissionColor, true, image, 2, 3, 1, 3);
    for (std::uint64_t i = 0; i < image.getElementCount(); ++i)
        EXPECT_EQ(image.getData()[i], 1.0f) << i;

    // A normal of four channels takes its default 0 everywhere.
    lumf::convertResourceImageForSemantic(lumf::DiffuseNormal, false, image, 1, 1, 2, 4);
    ASSERT_EQ(image.getElementCount(), 8u);
    for (std::uint64_t i = 0; i < 8; ++i)
        EXPECT_EQ(image.getData()[i], 0.0f) << i;

    lumf::convertResourceImageForSemantic(
        lumf::SpecularDiffuseRoughnessThreshold, false, image, 3, 1, 1, 1);
    ASSERT_EQ(image.getElementCount(), 3u);
    for (std::uint64_t i = 0; i < 3; ++i)
        EXPECT_EQ(image.getData()[i], 0.3f) << i;

    // A zero extent empties the image, even though it still held three elements from the call
    // before.
    lumf::convertResourceImageForSemantic(lumf::SpecularNormal, false, image, 0, 3, 1, 3);
    EXPECT_TRUE(image.isEmpty());
}

TEST(ResourceSemantics, SemanticPredicates)
{
    // Canonical codes merge semantics that mean the same: both alphas become TransparencyAlpha and
    // all four heights become DisplacementHeight. Only the specular and diffuse heights are model
    // heights. Other codes map to themselves, including the unknown 37.
    const struct {
        int semantic;
        int canonical;
        bool modelHeight;
    } heights[] = {
        { lumf::SvbrdfAlpha, lumf::TransparencyAlpha, false },
        { lumf::TransparencyAlpha, lumf::TransparencyAlpha, false },
        { lumf::SvbrdfHeight, lumf::DisplacementHeight, false },
        { lumf::SpecularHeight, lumf::DisplacementHeight, true },
        { lumf::DiffuseHeight, lumf::DisplacementHeight, true },
        { lumf::DisplacementHeight, lumf::DisplacementHeight, false },
        { lumf::DiffuseColor, lumf::DiffuseColor, false },
        { 37, 37, false },
    };
    for (const auto& c : heights) {
        EXPECT_EQ(lumf::getCanonicalResourceSemantic(c.semantic), c.canonical) << c.semantic;
        EXPECT_EQ(lumf::isModelHeightSemantic(c.semantic), c.modelHeight) << c.semantic;
    }
    EXPECT_FALSE(lumf::isSurfaceMapSemantic(lumf::TabulatedBrdfData));
    EXPECT_FALSE(lumf::isSurfaceMapSemantic(lumf::FlakesBtfData));
    EXPECT_TRUE(lumf::isSurfaceMapSemantic(lumf::DiffuseColor));
}

TEST(ResourceSemantics, RepresentationClassPredicates)
{
    using Class = RepresentationClassBase;
    const RepresentationClass unset;
    const RepresentationClass unknown(std::wstring(L"Hologram"));
    // The upper bound of 37 is included on purpose to cover one unknown semantic. Unset and
    // unknown classes allow textures everywhere, as SVBRDF does, while Volumetric refuses them
    // even for the unknown code.
    for (int semantic = 0; semantic <= 37; ++semantic) {
        EXPECT_TRUE(lumf::isTextureAllowedForSemantic(unset, semantic)) << semantic;
        EXPECT_TRUE(lumf::isTextureAllowedForSemantic(unknown, semantic)) << semantic;
        EXPECT_FALSE(
            lumf::isTextureAllowedForSemantic(RepresentationClass(Class::Volumetric), semantic))
            << semantic;
        EXPECT_TRUE(lumf::isTextureAllowedForSemantic(RepresentationClass(Class::SVBRDF), semantic))
            << semantic;
    }
    // Each of these classes refuses the semantic beside it. DiffuseColor is checked as well, so
    // that a class refusing everything would not pass.
    const struct {
        Class::value_type representationClass;
        int refused;
    } exceptions[] = {
        { Class::EnergyPreservingSVBRDF, lumf::SpecularFresnel },
        { Class::SVBSDF, lumf::TransmissionInternalReflectionAmount },
        { Class::CarPaint2, lumf::ClearCoatIOR },
    };
    for (const auto& c : exceptions) {
        const RepresentationClass representationClass(c.representationClass);
        EXPECT_FALSE(lumf::isTextureAllowedForSemantic(representationClass, c.refused));
        EXPECT_TRUE(lumf::isTextureAllowedForSemantic(representationClass, lumf::DiffuseColor));
    }

    // Runs over all known classes, so a newly added class counts as not deprecated unless this
    // condition is extended.
    for (auto value : RepresentationClass::allKnownValues())
        EXPECT_EQ(lumf::isDeprecatedRepresentationClass(RepresentationClass(value)),
            value == Class::CarPaint || value == Class::Layered)
            << value;
    EXPECT_FALSE(lumf::isDeprecatedRepresentationClass(unset));
    EXPECT_FALSE(lumf::isDeprecatedRepresentationClass(unknown));
}

TEST(ResourceSemantics, FeaturesUpToTwentyFourAreSupported)
{
    // Codes 25 to 28 need a version above every one this program knows.
    for (int feature = 0; feature <= 28; ++feature)
        EXPECT_EQ(lumf::isFeatureSupported(feature), feature <= 24) << feature;
}
