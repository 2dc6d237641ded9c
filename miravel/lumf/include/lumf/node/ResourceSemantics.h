#pragma once

#include <lumf/RepresentationClass.h>
#include <lumf/RepresentationParameterType.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ov {
template <typename T> class Image;
}

// The roles a resource plays in a representation, and the fixed tables that
// go with them: keys, display names, parameter types, channel counts, layout
// labels, name suffixes and defaults; the representation features with their
// display names and semantics; and a few predicates over semantics, features
// and representation classes. Everything here is stateless lookup, safe from
// any thread, and throws nothing but what an image resize throws.

namespace lumf {

/// The role of a resource in its representation. The key of a semantic is
/// the name under which a representation keeps its resource operator; a key
/// alone does not identify a semantic, the pair of feature and key does.
/// `UnknownResourceSemantic` (37) stands for a role that cannot be
/// determined; every function treats any value above 36 like it.
enum EResourceSemantic : int {
    DiffuseColor = 0,
    DiffuseNormal = 1,
    SpecularColor = 2,
    SpecularAmount = 3,
    SpecularNormal = 4,
    SpecularLobes = 5,
    SpecularFresnel = 6,
    SpecularAnisoRotation = 7,
    SpecularDiffuseRoughnessThreshold = 8,
    SpecularIOR = 9,
    SheenColor = 10,
    SheenLobes = 11,
    SheenNormal = 12,
    TransmissionColor = 13,
    TransmissionNormal = 14,
    TransmissionLobes = 15,
    TransmissionSpecularColor = 16,
    TransmissionSpecularAmount = 17,
    TransmissionFresnel = 18,
    TransmissionIOR = 19,
    TransmissionInternalReflectionAmount = 20,
    TabulatedBrdfData = 21,
    FlakesBtfData = 22,
    ClearCoatNormal = 23,
    ClearCoatIOR = 24,
    TransparencyAlpha = 25,
    DisplacementHeight = 26,
    VolumetricSigmaA = 27,
    VolumetricSigmaS = 28,
    VolumetricPhaseFuncG = 29,
    VolumetricIOR = 30,
    FactorizationSynthLUT = 31,
    SpecularGaussianLobes = 32,
    SvbrdfAlpha = 33,
    SvbrdfHeight = 34,
    SpecularHeight = 35,
    DiffuseHeight = 36,
    UnknownResourceSemantic = 37,
};

/// The number of known semantics (0 to 36).
inline constexpr int resourceSemanticCount = 37;

/// The feature code that stands for no feature: empty name, no semantics.
inline constexpr int noRepresentationFeature = 23;

/// The key ("Color", "SpecularAmount", "Data", ...); "" above 36.
std::string getResourceSemanticKey(int semantic);

/// The name shown to the user ("Specular Amount", "Gaussian Lobes"); "" above 36.
std::string getResourceSemanticDisplayName(int semantic);

/// The parameter type; unset for 8, 20, 29, 31 and above 36.
RepresentationParameterType getResourceSemanticParameterType(int semantic);

/// 3, 1, or 0 where the count depends on the model (5, 6, 18, 32) and above 36.
int getResourceSemanticChannelCount(int semantic);

/// The labels of the stored data's axes, slowest first: "V", "U" and a
/// channel label for most; "ThetaH", "ThetaD", "R,G,B" for 21; "V", "U",
/// "Index" for 31; "Angles", "V", "U", "Params" for 32; "V", "U", "Params"
/// above 36.
std::vector<std::wstring> getResourceSemanticChannelNames(int semantic);

/// "V", "U" and the channel label of the parameter type ("Params" for an
/// unset or unknown type).
std::vector<std::wstring> getParameterTypeLayout(const RepresentationParameterType& type);

/// The suffix of resource names ("_d", "_sa", ...); "_unknown" above 36.
std::wstring getResourceSemanticSuffix(int semantic);

/// The default value. `inLayer` is set for a resource inside an operand of
/// a layering operator other than its last one: there the transmission
/// colour defaults to 1 and the specular and transmission lobes to 0.
/// 0 above 36.
float getResourceSemanticDefault(int semantic, bool inLayer);

/// Resizes `image` to the four extents and fills it with the semantic's
/// default: (0, 0, 1) in every pixel for a normal semantic with exactly 3
/// channels, the default value in every element otherwise. Throws what
/// ov::Image::resize throws for an impossible size.
void convertResourceImageForSemantic(int semantic, bool inLayer, ov::Image<float>& image,
    std::uint64_t width, std::uint64_t height, std::uint64_t depth, std::uint64_t channels);

/// The display name of a feature code ("Specular Model"); "" from 23 on
/// and for negative codes.
std::string getFeatureDisplayName(int feature);

/// The semantics of a feature, in table order; empty for the others.
std::vector<int> getResourceSemanticsOfFeature(int feature);

/// The feature whose table lists the semantic; 23 when none does.
int getFeatureOfResourceSemantic(int semantic);

/// The resource location a new resource operator of the semantic gets,
/// e.g. "SpecularModel/SpecularAmount". A non-empty `prefix` (slashes and
/// backslashes at its ends ignored) is put in front, unless its last part
/// already is the feature name. "" above 36.
std::string getDefaultResourceLocation(int semantic, const std::string& prefix);

/// True for the height of a specular or diffuse model (35, 36).
bool isModelHeightSemantic(int semantic);

/// The filter semantic that an SVBRDF's or model's alpha and height join:
/// 25 for 33; 26 for 34, 35 and 36; any other value unchanged.
int getCanonicalResourceSemantic(int semantic);

/// False for the tabulated data of 21 and 22, which are no surface maps.
bool isSurfaceMapSemantic(int semantic);

/// Whether a representation of the class may take a spatially varying
/// resource of the semantic; true for an unset class.
bool isTextureAllowedForSemantic(const RepresentationClass& representationClass, int semantic);

/// True for "CarPaint" and "Layered".
bool isDeprecatedRepresentationClass(const RepresentationClass& representationClass);

/// True when the current format version knows the feature.
bool isFeatureSupported(int feature);

} // namespace lumf
