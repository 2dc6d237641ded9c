/*
 * Answers questions about resource semantics and features from two constant tables in which the
 * number asked about is the row index. A feature's row lists the semantics it owns, and the way
 * back from semantic to feature searches those lists. Numbers outside the tables are caught by
 * findSemantic and findFeature, whose null result the callers turn into a neutral answer such as
 * empty text or zero. The default resource location combines both directions: semantic to feature,
 * then both display names into a path. The tables are constant, so the functions share no changing
 * state.
 */
#include <lumf/LumfVersion.h>
#include <lumf/node/ResourceSemantics.h>

#include <ov/image/Image.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <span>

namespace lumf {

namespace {

using ParameterType = RepresentationParameterTypeBase::value_type;

/// Stands for "no parameter type" in the table.
inline constexpr int noType = -1;

/// Which layout a semantic's data has: the one of its parameter type, or
/// one of the three semantics with axes of their own.
enum class Layout { OfParameterType, TabulatedBrdf, SynthLut, GaussianLobes };

// One row of semanticTable. A row's position is its semantic number, so inserting or moving rows
// breaks the feature lists below, which refer to rows by number.
struct SemanticEntry {
    int feature;
    const char* key;
    const char* displayName;
    // Held as int instead of the enumeration so that the column can also carry noType.
    int parameterType;
    // Is 0 for the Fresnel rows and some Lobe rows, the same answer an unknown semantic gets, so a
    // count of 0 does not prove that a semantic is unknown.
    int channelCount;
    Layout layout;
    const wchar_t* suffix;
    float defaultValue;
    // Used instead of defaultValue when the caller asks for a layer. Row 13, the transmission
    // color, is 0 on its own but 1 in a layer.
    float layerDefault;
};

// Short names for the table rows. They go into an int column, so the enumeration must convert to
// int without a cast.
constexpr ParameterType Color = RepresentationParameterTypeBase::Color;
constexpr ParameterType Normal = RepresentationParameterTypeBase::Normal;
constexpr ParameterType Lobe = RepresentationParameterTypeBase::Lobe;
constexpr ParameterType Height = RepresentationParameterTypeBase::Height;
constexpr ParameterType Alpha = RepresentationParameterTypeBase::Alpha;
constexpr ParameterType AnisoRotation = RepresentationParameterTypeBase::AnisoRotation;
constexpr ParameterType Fresnel = RepresentationParameterTypeBase::Fresnel;
constexpr ParameterType IOR = RepresentationParameterTypeBase::IOR;
constexpr ParameterType Amount = RepresentationParameterTypeBase::SpecularAmount;

constexpr Layout ofType = Layout::OfParameterType;

// clang-format off
constexpr std::array<SemanticEntry, resourceSemanticCount> semanticTable {{
    {3, "Color", "Color", Color, 3, ofType, L"_d", 0.0f, 0.0f},
    {3, "Normal", "Normal", Normal, 3, ofType, L"_n", 0.0f, 0.0f},
    {4, "Color", "Color", Color, 3, ofType, L"_s", 1.0f, 1.0f},
    {4, "SpecularAmount", "Specular Amount", Amount, 1, ofType, L"_sa", 1.0f, 1.0f},
    {4, "Normal", "Normal", Normal, 3, ofType, L"_sn", 0.0f, 0.0f},
    {4, "Lobes", "Lobes", Lobe, 0, ofType, L"_r", 0.5f, 0.0f},
    {4, "Fresnel", "Fresnel", Fresnel, 0, ofType, L"_f", 1.0f, 1.0f},
    {4, "AnisoRotation", "Anisotropic Rotation", AnisoRotation, 1, ofType, L"_ar", 0.0f, 0.0f},
    {4, "DiffuseRoughnessThreshold", "Diffuse Roughness Threshold", noType, 1, ofType, L"_diffrough", 0.3f, 0.3f},
    {4, "IOR", "IOR", IOR, 1, ofType, L"_sior", 1.0f, 1.0f},
    {22, "Color", "Color", Color, 3, ofType, L"_shc", 0.0f, 0.0f},
    {22, "Lobes", "Lobes", Lobe, 1, ofType, L"_shr", 0.5f, 0.5f},
    {22, "Normal", "Normal", Normal, 3, ofType, L"_shn", 0.0f, 0.0f},
    {5, "Color", "Color", Color, 3, ofType, L"_t", 0.0f, 1.0f},
    {5, "Normal", "Normal", Normal, 3, ofType, L"_tn", 0.0f, 0.0f},
    {5, "Lobes", "Lobes", Lobe, 1, ofType, L"_tr", 0.5f, 0.0f},
    {5, "SpecularColor", "Specular Color", Color, 3, ofType, L"_ts", 1.0f, 1.0f},
    {5, "SpecularAmount", "Specular Amount", Amount, 1, ofType, L"_tsa", 1.0f, 1.0f},
    {5, "Fresnel", "Fresnel", Fresnel, 0, ofType, L"_tf", 1.0f, 1.0f},
    {5, "IOR", "IOR", IOR, 1, ofType, L"_tior", 1.0f, 1.0f},
    {5, "InternalReflectionAmount", "Internal Reflection Amount", noType, 1, ofType, L"_ir", 0.0f, 0.0f},
    {6, "Data", "Color", Color, 3, Layout::TabulatedBrdf, L"_tabbrdf", 0.0f, 0.0f},
    {7, "Data", "Color", Color, 3, ofType, L"_flakes", 0.0f, 0.0f},
    {8, "Normal", "Normal", Normal, 3, ofType, L"_ccn", 0.0f, 0.0f},
    {8, "IOR", "IOR", IOR, 1, ofType, L"_ccior", 1.0f, 1.0f},
    {9, "Alpha", "Alpha", Alpha, 1, ofType, L"_a", 1.0f, 1.0f},
    {10, "Height", "Height", Height, 1, ofType, L"_h", 0.0f, 0.0f},
    {16, "SigmaA", "SigmaA", Color, 3, ofType, L"_sigmaa", 0.0f, 0.0f},
    {16, "SigmaS", "SigmaS", Color, 3, ofType, L"_sigmas", 0.0f, 0.0f},
    {16, "PhaseFuncG", "PhaseFuncG", noType, 1, ofType, L"_g", 0.0f, 0.0f},
    {16, "IOR", "IOR", IOR, 1, ofType, L"_vior", 1.0f, 1.0f},
    {17, "SynthLUT", "SynthLUT", noType, 1, Layout::SynthLut, L"_synthlut", 0.0f, 0.0f},
    {4, "Lobes", "Gaussian Lobes", Lobe, 0, Layout::GaussianLobes, L"_r", 0.5f, 0.5f},
    {1, "Alpha", "Alpha", Alpha, 1, ofType, L"_a", 1.0f, 1.0f},
    {1, "Height", "Height", Height, 1, ofType, L"_h", 1.0f, 1.0f},
    {4, "Height", "Height", Height, 1, ofType, L"_h", 1.0f, 1.0f},
    {3, "Height", "Height", Height, 1, ofType, L"_h", 0.0f, 0.0f},
}};
// clang-format on

/// The channel label of each parameter type, in the order of its values.
constexpr const wchar_t* parameterTypeChannelLabels[] = {
    L"R,G,B", // Color
    L"X,Y,Z", // Normal
    L"Params", // Lobe
    L"Height", // Height
    L"Alpha", // Alpha
    L"Angle", // AnisoRotation
    L"Params", // Fresnel
    L"R,G,B,Alpha", // ColorAlpha
    L"IOR", // IOR
    L"Params", // SpecularAmount
};
// The labels are indexed by the type's value, so a type added without a label would read past the
// end. The length is checked here but the order is not: a label in the wrong place still compiles.
static_assert(
    std::size(parameterTypeChannelLabels) == RepresentationParameterType::knownValueCount);

// The span does not own its numbers. It may point to the arrays below because they have static
// storage; an empty one marks a feature without semantics.
struct FeatureEntry {
    const char* displayName;
    std::span<const int> semantics;
};

// The numbers in these lists are rows of semanticTable. Each row appears in exactly one list,
// which gives every known semantic a single feature.
constexpr int svbrdfSemantics[] = { 33, 34 };
constexpr int diffuseSemantics[] = { 0, 1, 36 };
// The order is kept by getResourceSemanticsOfFeature: 9 comes before 7 and 8, and the rows 35 and
// 32 from the end of the table close the list.
constexpr int specularSemantics[] = { 2, 3, 4, 5, 6, 9, 7, 8, 35, 32 };
constexpr int transmissionSemantics[] = { 13, 14, 15, 16, 17, 18, 19, 20 };
constexpr int tabulatedBrdfSemantics[] = { 21 };
constexpr int flakesBtfSemantics[] = { 22 };
constexpr int clearCoatSemantics[] = { 23, 24 };
constexpr int transparencySemantics[] = { 25 };
constexpr int displacementSemantics[] = { 26 };
constexpr int volumetricSemantics[] = { 27, 28, 29, 30 };
constexpr int factorizationSemantics[] = { 31 };
constexpr int sheenSemantics[] = { 10, 11, 12 };

// The position is the feature number, from 0 for "Car Paint" to 22 for "Sheen Model". Too many
// rows fail to compile, but a missing one would leave the last entry with a null name.
constexpr std::array<FeatureEntry, noRepresentationFeature> featureTable { {
    { "Car Paint", {} },
    { "Svbrdf", svbrdfSemantics },
    { "Layered", {} },
    { "Diffuse Model", diffuseSemantics },
    { "Specular Model", specularSemantics },
    { "Transmission Model", transmissionSemantics },
    { "Tabulated Brdf", tabulatedBrdfSemantics },
    { "Flakes Btf", flakesBtfSemantics },
    { "Clear Coat Filter", clearCoatSemantics },
    { "Transparency Filter", transparencySemantics },
    { "Displacement Filter", displacementSemantics },
    { "Addition Operator", {} },
    { "Multiplication Operator", {} },
    { "Subtraction Operator", {} },
    { "Division Operator", {} },
    { "Layering Operator", {} },
    { "Volumetric", volumetricSemantics },
    { "Decorrelated Full Matrix Factorization", factorizationSemantics },
    { "Decorrelated Per View Factorization", {} },
    { "Diffuse Energy Compensation Model", {} },
    { "Specular Energy Compensation Model", {} },
    { "Sheen Energy Compensation Model", {} },
    { "Sheen Model", sheenSemantics },
} };

/// The table entry of a known semantic, null for any other value.
const SemanticEntry* findSemantic(int semantic) noexcept
{
    // Negative values must be turned away before the cast, which would make a huge index out of
    // -1.
    if (semantic < 0 || semantic >= resourceSemanticCount)
        return nullptr;
    return &semanticTable[static_cast<std::size_t>(semantic)];
}

const FeatureEntry* findFeature(int feature) noexcept
{
    // noRepresentationFeature is itself out of range, so the result of a failed feature search can
    // be passed in and gives null.
    if (feature < 0 || feature >= noRepresentationFeature)
        return nullptr;
    return &featureTable[static_cast<std::size_t>(feature)];
}

std::string withoutSpaces(std::string text)
{
    std::erase(text, ' ');
    return text;
}

bool isPathSeparator(char c) noexcept
{
    return c == '/' || c == '\\';
}

/// The last separator-delimited part of a text whose ends hold no separator.
std::string lastPathPart(const std::string& path)
{
    // The base of a reverse iterator points just behind the separator found. Without any separator
    // it is the beginning, so the whole text is returned.
    const auto separator = std::find_if(path.rbegin(), path.rend(), isPathSeparator);
    return std::string(separator.base(), path.end());
}

/// The prefix of a default resource location: empty when it ends in the
/// feature's own name, else the trimmed prefix and a slash.
std::string locationPrefix(const std::string& prefix, const std::string& featureName)
{
    const auto first = std::find_if_not(prefix.begin(), prefix.end(), isPathSeparator);
    const auto last = std::find_if_not(prefix.rbegin(), prefix.rend(), isPathSeparator).base();
    // Holds when the prefix is empty or consists of separators only: first is then the end and
    // last the beginning.
    if (first >= last)
        return {};
    std::string trimmed(first, last);
    // The whole prefix is dropped, not just its last part: "a/SpecularModel" gives an empty prefix
    // for the feature SpecularModel, while "/a/b/" gives "a/b/".
    if (lastPathPart(trimmed) == featureName)
        return {};
    trimmed += '/';
    return trimmed;
}

} // namespace

std::string getResourceSemanticKey(int semantic)
{
    const SemanticEntry* entry = findSemantic(semantic);
    return entry ? entry->key : std::string();
}

std::string getResourceSemanticDisplayName(int semantic)
{
    const SemanticEntry* entry = findSemantic(semantic);
    return entry ? entry->displayName : std::string();
}

RepresentationParameterType getResourceSemanticParameterType(int semantic)
{
    const SemanticEntry* entry = findSemantic(semantic);
    // An unknown semantic and a known one without a parameter type both give the unset type.
    if (!entry || entry->parameterType == noType)
        return RepresentationParameterType();
    return RepresentationParameterType(static_cast<ParameterType>(entry->parameterType));
}

int getResourceSemanticChannelCount(int semantic)
{
    const SemanticEntry* entry = findSemantic(semantic);
    return entry ? entry->channelCount : 0;
}

std::vector<std::wstring> getResourceSemanticChannelNames(int semantic)
{
    const SemanticEntry* entry = findSemantic(semantic);
    // An unknown semantic takes the ordinary route, where its unset type leads to V, U, Params.
    const Layout layout = entry ? entry->layout : Layout::OfParameterType;
    switch (layout) {
    case Layout::TabulatedBrdf:
        return { L"ThetaH", L"ThetaD", L"R,G,B" };
    case Layout::SynthLut:
        return { L"V", L"U", L"Index" };
    case Layout::GaussianLobes:
        return { L"Angles", L"V", L"U", L"Params" };
    case Layout::OfParameterType:
        break;
    }
    return getParameterTypeLayout(getResourceSemanticParameterType(semantic));
}

std::vector<std::wstring> getParameterTypeLayout(const RepresentationParameterType& type)
{
    // Also guards the array access below, since only known values have a label. Types outside the
    // list get the general label Params.
    if (!type.isKnownValue())
        return { L"V", L"U", L"Params" };
    // The channel label is one entry even when it names several channels: Color gives three
    // labels, the last being "R,G,B", so the list matches the number of data axes, not of
    // channels.
    return { L"V", L"U", parameterTypeChannelLabels[static_cast<std::size_t>(type.value())] };
}

std::wstring getResourceSemanticSuffix(int semantic)
{
    const SemanticEntry* entry = findSemantic(semantic);
    // Suffixes are not unique, so they cannot be mapped back to a semantic: rows 5 and 32 share
    // "_r", rows 25 and 33 share "_a", and four Height rows share "_h".
    return entry ? entry->suffix : L"_unknown";
}

float getResourceSemanticDefault(int semantic, bool inLayer)
{
    const SemanticEntry* entry = findSemantic(semantic);
    if (!entry)
        return 0.0f;
    return inLayer ? entry->layerDefault : entry->defaultValue;
}

// Resizes the image and overwrites all its values with the semantic's default; earlier content is
// not converted or kept.
void convertResourceImageForSemantic(int semantic, bool inLayer, ov::Image<float>& image,
    std::uint64_t width, std::uint64_t height, std::uint64_t depth, std::uint64_t channels)
{
    image.resize(ov::ImageDimensions { width, height, depth, channels });
    // Fetched after the resize, because resizing may move the storage. If there is none, the image
    // stays resized but unfilled.
    float* values = image.getData();
    if (!values)
        return;
    const bool isNormal
        = getResourceSemanticParameterType(semantic) == RepresentationParameterTypeBase::Normal;
    // Three-channel normals get the unit vector 0, 0, 1, as the table's default of 0 would give a
    // vector without direction. Other channel counts take the plain fill below.
    if (isNormal && channels == 3) {
        const std::uint64_t pixelCount = width * height * depth;
        for (std::uint64_t pixel = 0; pixel < pixelCount; ++pixel) {
            // Channels are interleaved, so pixel 2 occupies the values 6, 7 and 8.
            values[3 * pixel] = 0.0f;
            values[3 * pixel + 1] = 0.0f;
            values[3 * pixel + 2] = 1.0f;
        }
        return;
    }
    std::fill_n(values, static_cast<std::size_t>(image.getElementCount()),
        getResourceSemanticDefault(semantic, inLayer));
}

std::string getFeatureDisplayName(int feature)
{
    const FeatureEntry* entry = findFeature(feature);
    return entry ? entry->displayName : std::string();
}

std::vector<int> getResourceSemanticsOfFeature(int feature)
{
    const FeatureEntry* entry = findFeature(feature);
    if (!entry)
        return {};
    return { entry->semantics.begin(), entry->semantics.end() };
}

int getFeatureOfResourceSemantic(int semantic)
{
    // Searches the feature lists, so a semantic takes its feature from the list that holds it; one
    // found in no list gives noRepresentationFeature.
    for (int feature = 0; feature < noRepresentationFeature; ++feature) {
        const auto& semantics = featureTable[static_cast<std::size_t>(feature)].semantics;
        if (std::find(semantics.begin(), semantics.end(), semantic) != semantics.end())
            return feature;
    }
    return noRepresentationFeature;
}

std::string getDefaultResourceLocation(int semantic, const std::string& prefix)
{
    const std::string featureName
        = withoutSpaces(getFeatureDisplayName(getFeatureOfResourceSemantic(semantic)));
    // An unknown semantic has no feature and so no name, which makes its location empty whatever
    // the prefix.
    if (featureName.empty())
        return {};
    // Uses display names without spaces, not keys. Semantic 3 with prefix "a" gives
    // "a/SpecularModel/SpecularAmount", and semantic 21, whose key is "Data", ends in
    // "TabulatedBrdf/Color".
    return locationPrefix(prefix, featureName) + featureName + '/'
        + withoutSpaces(getResourceSemanticDisplayName(semantic));
}

bool isModelHeightSemantic(int semantic)
{
    return semantic == SpecularHeight || semantic == DiffuseHeight;
}

int getCanonicalResourceSemantic(int semantic)
{
    // Folds the alpha and height variants into one semantic each. Other values come back
    // unchanged, unknown numbers included, so callers need not check first.
    switch (semantic) {
    case SvbrdfAlpha:
        return TransparencyAlpha;
    case SvbrdfHeight:
    case SpecularHeight:
    case DiffuseHeight:
        return DisplacementHeight;
    default:
        return semantic;
    }
}

bool isSurfaceMapSemantic(int semantic)
{
    // Written as an exclusion, so numbers outside the table count as surface maps too.
    return semantic != TabulatedBrdfData && semantic != FlakesBtfData;
}

bool isTextureAllowedForSemantic(const RepresentationClass& representationClass, int semantic)
{
    // Must come before the switch: a class outside the known list places no restriction on
    // textures.
    if (!representationClass.isKnownValue())
        return true;
    switch (representationClass.value()) {
    case RepresentationClassBase::EnergyPreservingSVBRDF:
        return semantic != SpecularFresnel;
    case RepresentationClassBase::SVBSDF:
        return semantic != TransmissionInternalReflectionAmount;
    case RepresentationClassBase::CarPaint2:
        return semantic != ClearCoatIOR;
    // The one class here that refuses textures for every semantic; the cases above each rule out a
    // single one.
    case RepresentationClassBase::Volumetric:
        return false;
    default:
        return true;
    }
}

bool isDeprecatedRepresentationClass(const RepresentationClass& representationClass)
{
    return representationClass == RepresentationClassBase::CarPaint
        || representationClass == RepresentationClassBase::Layered;
}

bool isFeatureSupported(int feature)
{
    // Negating "less than" makes the minimum version itself count as supported.
    return !(getCurrentVersion() < getMinimumVersionForFeature(static_cast<unsigned int>(feature)));
}

} // namespace lumf
