// Colour specifications in material files: reading through the file's cache, and
// writing with reuse of nodes that already hold the colour specification.

#include <lumf/LumfFile.h>

#include <lumf/MaterialFileError.h>
#include <lumf/NodeVersions.h>
#include <lumf/node/CollectionNodes.h>
#include <lumf/node/ColorSpecNodes.h>
#include <lumf/resource/ColorMatrices.h>
#include <lumf/resource/ColorSpec.h>
#include <lumf/resource/SpectralColorSpec.h>
#include <lumf/resource/SpectralProjectionSpec.h>
#include <lumf/resource/SpectralReconstructionSpec.h>

#include "ColorSpecLog.h"
#include "metadata/StoredSizeGuard.h"

#include <ov/color/ColorTransform.h>
#include <ov/color/SpectrumArray.h>
#include <ov/color/WavelengthGrid.h>

#include <H5Tpublic.h>

#include <boost/make_shared.hpp>

#include <cstdint>
#include <stdexcept>

namespace lumf::resource {

namespace {

// "sRGB_2" holds a colour specification named "sRGB".
std::string specNameOf(const std::string& nodeName)
{
    // Without an underscore, find gives npos and substr keeps the whole name.
    return nodeName.substr(0, nodeName.find('_'));
}

/// The stored wavelength list; false when it is missing, empty or declares
/// more values than the file stores (checked before a buffer is sized).
bool readWavelengths(const LumfBaseNode& node, std::vector<float>& wavelengths)
{
    // The count is only what the node declares. The rank and storage checks below must pass before
    // it may size the vector.
    const std::uint64_t count = node.getDataSize("Wavelengths");
    if (node.getDataRank("Wavelengths") != 1 || count == 0
        || !lumf::detail::storedDataCanFill(node, "Wavelengths", count, sizeof(float)))
        return false;
    wavelengths.assign(count, 0.0f);
    return node.readFloatData("Wavelengths", wavelengths.data(), wavelengths.size());
}

// A missing, unreadable or unordered wavelength list is not fatal: the spec is still returned,
// with an empty list and a warning in the log. Callers therefore cannot take a non-null result as
// proof of usable wavelengths.
ColorSpecPtr readSpectral(const LumfBaseNode& node, const std::string& specName)
{
    std::vector<float> wavelengths;
    if (!readWavelengths(node, wavelengths)) {
        detail::logWarning("Invalid spectral color spec '" + node.getName()
            + "' encountered in Lumf file: Missing wavelengths specification.");
        wavelengths.clear();
    } else if (!ov::isStrictlyAscending(wavelengths)) {
        // Data of this spec is interpolated between neighbouring wavelengths.
        detail::logWarning("Invalid spectral color spec '" + node.getName()
            + "' encountered in Lumf file: Wavelengths do not strictly ascend.");
        wavelengths.clear();
    }
    return boost::make_shared<const SpectralColorSpec>(specName, wavelengths);
}

// Builds the spec from two halves, the projection that defines the channels and the reconstruction
// back to spectra, and gives null when either cannot be read. Problems with the matrices or with
// the channel count cost only the affected part.
ColorSpecPtr readNonSpectral(const LumfBaseNode& node, const std::string& specName)
{
    std::map<std::string, ColorMatrixValues> matrices;
    ColorMatrixTransforms transforms;
    if (readColorMatrices(node, matrices))
        transforms = applyColorMatrices(matrices, "Lumf color spec '" + node.getName() + "': ");

    // The projection is offered the stored XYZ matrix as well, so the matrices have to be read
    // before it.
    const SpectralProjectionSpecPtr projection
        = SpectralProjectionSpec::fromNode(&node, transforms.xyz);
    boost::shared_ptr<SpectralReconstructionSpec> reconstruction
        = SpectralReconstructionSpec::fromNode(&node);
    if (!projection || !reconstruction)
        return nullptr;
    // A reconstruction sized for another number of channels cannot be applied, for instance one
    // made for 4 channels beside a projection with 3. It is swapped for one built from an empty
    // spectrum array, which keeps the projection usable.
    if (!reconstruction->matchesChannelCount(projection->getNumChannels())) {
        detail::logWarning("Invalid color spec '" + node.getName()
            + "' encountered in Lumf file: Mismatch between number of primaries and size of "
              "to-spectral matrix.");
        reconstruction
            = boost::make_shared<SpectralReconstructionSpec>(ov::SpectrumArray {}, false);
    }
    // The stored matrices describe three channels, so they are considered only for a trichromatic
    // projection that also has an inverse transform to compose with.
    if (projection->getNumChannels() == 3 && projection->inverseTransform) {
        // Reaching XYZ through the stored matrix needs no reconstruction.
        if (transforms.xyz && !projection->canonical->isStandardXYZ()) {
            // This is skipped when the canonical projection is already standard XYZ. Otherwise the
            // composed transform is registered on the reconstruction as a shortcut to the default
            // canonical projection.
            const ov::ColorTransformPtr direct = projection->inverseTransform->makeComposedWith(
                projection->inverseTransform, transforms.xyz);
            reconstruction->addDirectTransform(CanonicalSpectralProjectionSpec::getDefault(),
                std::dynamic_pointer_cast<const ov::MatrixColorTransform>(direct), true);
        }
        if (transforms.system && !transforms.system->isIdentityTransform())
            detail::logWarning("Lumf color spec '" + node.getName()
                + "': Unexpected system color matrix encountered (target color space unknown). "
                  "Ignored.");
    }
    return boost::make_shared<const NonSpectralColorSpec>(specName, projection, reconstruction);
}

} // namespace

// The cache takes a pointer to non-const, hence the cast. The entry shares ownership of this
// object and is not a copy, so the object must already be managed by a shared pointer.
void ColorSpec::addToFileCache(LumfFile& file, const std::string& key) const
{
    file.cacheColorSpec(key, boost::const_pointer_cast<ColorSpec>(self()));
}

// Looks in the file's cache first and touches the node only on a miss. A caller that passes both
// key and node must make sure they belong together, because on a hit the node is ignored. Null
// means no file, no colour spec node at the key, or a non-spectral spec that could not be read.
ColorSpecPtr ColorSpec::readFromFile(
    LumfFile* file, const std::string& key, LumfBaseNode* node, bool canonicalize)
{
    if (!file)
        return nullptr;
    if (const auto cached
        = boost::dynamic_pointer_cast<const ColorSpec>(file->getCachedColorSpec(key))) {
        // A caller that did not ask for the canonical form can still receive it, if that is what
        // the cache holds.
        if (!canonicalize || cached->isCanonical(false))
            return cached;
        // The canonical form goes to the cache under the same key, so that the conversion need not
        // be repeated for later readers.
        const ColorSpecPtr canonical = cached->canonicalize(ov::SpectrumArray {}, 1, false);
        canonical->addToFileCache(*file, key);
        return canonical;
    }
    // The lookup by path is needed only when the caller has no node at hand. A node of another
    // type fails the cast below and ends in null.
    if (!node)
        node = file->getNodeByPath(key);
    const auto* specNode = dynamic_cast<const LumfColorSpecNode*>(node);
    if (!specNode)
        return nullptr;
    const std::string specName = specNameOf(specNode->getName());
    // Spectral specs leave here: they are neither canonicalized nor added to the cache by this
    // function.
    if (getColorSpecType(*specNode) == ColorSpecType::Spectral)
        return readSpectral(*specNode, specName);

    ColorSpecPtr spec = readNonSpectral(*specNode, specName);
    if (!spec)
        return nullptr;
    // Conversion comes before caching, so the entry has the form this caller asked for.
    if (canonicalize && !spec->isCanonical(false))
        spec = spec->canonicalize(ov::SpectrumArray {}, 1, false);
    spec->addToFileCache(*file, key);
    return spec;
}

// The node's path serves as the cache key, so reading by node and reading by path share one entry.
ColorSpecPtr ColorSpec::fromNode(LumfBaseNode* node, bool canonicalize)
{
    if (!node)
        return nullptr;
    return readFromFile(node->getFile(), node->getPath(), node, canonicalize);
}

// Finds or creates a node for this spec and returns it, or null when nothing usable could be
// written. It tries three things in order: the node the spec already belongs to, a node in the
// collection that describes the same spec, and a new node under a free name. The version is an
// upper limit: nodes that need a newer one are never returned for reuse.
LumfColorSpecNode* ColorSpec::writeToFile(LumfFile* file, const LumfVersion& version) const
{
    if (!file)
        return nullptr;
    // A spec already tied to this file needs no search or write, provided its node still exists
    // and is not newer than the requested version.
    if (getFile() == file) {
        auto* own = dynamic_cast<LumfColorSpecNode*>(file->getNodeByPath(getCacheKey()));
        if (own && !(getNodeVersion(*own) > version))
            return own;
    }
    std::wstring reason;
    // This is checked before the collection is requested with true, so an unsupported spec leaves
    // the file untouched.
    if (!isSupportedByVersion(version, &reason)) {
        detail::logWarning("Color spec '" + name
            + "' not written to Lumf file: " + ov::to_plain_ascii_string(reason, '?'));
        return nullptr;
    }
    LumfBaseNode* collection = file->getColorSpecsNode(true);
    if (!collection)
        return nullptr;

    std::string nodeName = name;
    LumfColorSpecNode* target = nullptr;
    bool unchanged = false;
    // Tries "sRGB", "sRGB_1", "sRGB_2" and so on. The loop ends at the first name without a colour
    // spec node, which becomes the name of the new node, or at the first match. With "sRGB"
    // holding a different spec and "sRGB_1" absent, the new node is "sRGB_1".
    for (int i = 1;; ++i) {
        auto* existing = dynamic_cast<LumfColorSpecNode*>(collection->getChild(nodeName));
        if (!existing)
            break;
        // A node newer than the limit is passed over without being read, and the search moves on
        // to the next suffix.
        if (!(getNodeVersion(*existing) > version)) {
            // Reading without canonicalizing compares against the spec as stored, unless the cache
            // already holds a canonical form.
            const ColorSpecPtr stored = readFromFile(file, existing->getPath(), existing, false);
            if (stored && describesSame(*stored)) {
                target = existing;
                // Two degrees of equality matter here: describesSame is enough to reuse the node,
                // while only isIdentical lets the write be skipped. A match that is not identical
                // has its contents rewritten in place.
                unchanged = isIdentical(*stored);
                break;
            }
        }
        nodeName = name + "_" + std::to_string(i);
    }
    if (!target) {
        target = dynamic_cast<LumfColorSpecNode*>(
            collection->createChild(nodeName, LumfColorSpecNode::staticTypeKey(), false));
        if (!target)
            return nullptr;
    }
    if (!unchanged) {
        if (!writeToNode(target))
            return nullptr;
        // The version is worked out from the node's contents, so it can be set only after
        // writeToNode has filled them in.
        setNodeVersion(*target, getColorSpecRequiredVersion(*target));
    }
    // Reused nodes are cached too, so the next read of this path can get this object.
    addToFileCache(*file, target->getPath());
    return target;
}

// The static casts rely on isSpectral telling the two classes apart; a further subclass would need
// its own branch here.
bool ColorSpec::writeToNode(LumfBaseNode* colorSpecNode) const
{
    if (isSpectral())
        return static_cast<const SpectralColorSpec&>(*this).writeToNode(colorSpecNode);
    return static_cast<const NonSpectralColorSpec&>(*this).writeToNode(colorSpecNode);
}

bool SpectralColorSpec::writeToNode(LumfBaseNode* colorSpecNode) const
{
    if (!colorSpecNode)
        return false;
    colorSpecNode->writeStringData("Type", ColorSpecType(ColorSpecType::Spectral).wstring());
    // A reused node may still hold an old list. Removing it keeps an empty spec from being read
    // back with those wavelengths.
    if (wavelengths.size() == 0) {
        colorSpecNode->removeData("Wavelengths");
        return true;
    }
    const std::uint64_t count = std::uint64_t(wavelengths.size());
    writeFloatArray(*colorSpecNode, "Wavelengths", wavelengths.data(), 1, &count);
    return true;
}

bool NonSpectralColorSpec::writeToNode(LumfBaseNode* colorSpecNode) const
{
    if (!colorSpecNode)
        return false;
    // Only spectral specs write "Type", so one left on the node has to go.
    colorSpecNode->removeData("Type");
    // A failure in the second write leaves the projection already written; nothing is rolled back.
    if (!projection->writeToNode(colorSpecNode, false)
        || !reconstruction->writeToNode(colorSpecNode, false))
        return false;
    if (getNumChannels() != 3)
        return true;
    // The XYZ matrix is derived from the spec itself and not carried over from what was read, so
    // it agrees with the projection just written.
    const ov::ColorTransformPtr toXyz
        = makeTransformToProjection(*SpectralProjectionSpec::XYZ(), 1);
    ov::ColorMatrix matrix;
    // When no trichromatic matrix can be derived, the node simply goes without an update to its
    // XYZ matrix and the write still succeeds.
    if (toXyz && toXyz->getTrichromaticMatrix(matrix)) {
        if (LumfBaseNode* matrices = colorSpecNode->getChild("com.orvane.ColorMatrices"))
            writeColorMatrix(*matrices, "XYZ", matrix.data());
        else
            setColorMatrix(*colorSpecNode, "XYZ", matrix.data(), true, false);
    }
    return true;
}

// The target must be non-spectral with three channels, while the source may be of either kind as
// long as a matrix to the target can be derived. Both failures throw, so a returned matrix is
// usable.
ov::ColorMatrix ColorSpec::trichromaticMatrix(const ColorSpec& source, const ColorSpec& target)
{
    const auto* trichromatic = dynamic_cast<const NonSpectralColorSpec*>(&target);
    if (!trichromatic || trichromatic->getNumChannels() != 3)
        throw lumf::MaterialFileErrorOf<std::runtime_error>(
            "Only trichromatic color spaces supported");
    ov::ColorMatrix matrix;
    const ov::ColorTransformPtr transform = source.makeTransformTo(target, 1, true);
    if (!transform || !transform->getTrichromaticMatrix(matrix))
        throw lumf::MaterialFileErrorOf<std::runtime_error>(
            "Cannot derive trichromatic color space matrix");
    return matrix;
}

// A missing node or an unreadable spec gives the identity matrix, meaning the values pass
// unchanged. A spec that reads well but has no matrix to the target still throws.
ov::ColorMatrix ColorSpec::trichromaticMatrixFromNode(LumfBaseNode* node, const ColorSpec& target)
{
    const ColorSpecPtr source
        = node ? readFromFile(node->getFile(), node->getPath(), node, true) : nullptr;
    if (!source)
        return ov::ColorMatrix::identity();
    return trichromaticMatrix(*source, target);
}

} // namespace lumf::resource
