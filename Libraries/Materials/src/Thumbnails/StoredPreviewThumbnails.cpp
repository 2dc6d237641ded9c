/*
 * Turns the preview images stored under a representation node into thumbnails. The list builder
 * walks the stored previews and collects, for each, the mipmap levels whose size lies in the given
 * range; where no level serves, one thumbnail of the base image takes their place. Both ways end
 * in thumbnailOf, which loads the pixels and attaches the illumination, technique and creator read
 * from the linked parameter node.
 */
#include <Libraries/Materials/Thumbnails/StoredPreviewThumbnails.h>

#include <lumf/metadata/MetaDataHelpers.h>
#include <lumf/node/MaterialNodes.h>
#include <lumf/node/ResourceNodes.h>
#include <lumf/preview/RepresentationPreviews.h>
#include <lumf/resource/PreviewImage.h>

#include <ov/base/StringConversion.h>

#include <string>

namespace Libraries::Materials::Thumbnails {

namespace {

// Absent and empty text differ: without the entry the caller's fallback is returned, while an
// empty entry gives a default-constructed value whatever the fallback is.
template <typename Enumeration>
Enumeration readEnumeration(
    const lumf::LumfBaseNode& parameters, const char* name, const Enumeration& fallback)
{
    std::string text;
    if (!parameters.tryReadStringData(name, text))
        return fallback;
    if (text.empty())
        return Enumeration();
    return Enumeration(ov::utf8_to_wstring(text));
}

/// The description a parameter node gives, or nothing known without one.
struct Description {
    EIlluminationType illumination;
    ERenderingTechnique technique;
    CreatorInfo creator;
    // Tells a preview without a parameter node from one whose node merely leaves the values at
    // their defaults.
    bool hasParameters = false;
};

Description describe(const lumf::LumfBaseNode& preview)
{
    Description description;
    // The cast gives null both for a missing link and for a node of another type, so one test
    // covers the two.
    const auto* parameters = dynamic_cast<const lumf::LumfPreviewImageParametersNode*>(
        preview.getLinkedNode("PreviewImageParameters", ""));
    if (!parameters)
        return description;
    description.hasParameters = true;
    description.illumination = readIllumination(*parameters, {});
    description.technique = readTechnique(*parameters, {});
    description.creator.creator = readCreator(*parameters, {});
    // The result can be ignored: on failure the vector is left untouched and so stays empty.
    readCreatorVersion(*parameters, description.creator.creatorVersion);
    std::string suffix;
    if (parameters->tryReadStringData("CreatorVersionSuffix", suffix))
        description.creator.creatorVersionSuffix = ov::utf8_to_wstring(suffix);
    return description;
}

ThumbnailPtr thumbnailOf(const lumf::LumfBaseNode& representation, const lumf::LumfBaseNode* image,
    const EThumbnailType& type, const Description& description)
{
    // A null image passes through the cast as null, so callers may hand over a child lookup
    // unchecked.
    const auto* resource = dynamic_cast<const lumf::LumfResourceNode*>(image);
    if (!resource)
        return nullptr;
    const auto preview = lumf::resource::PreviewImage::fromNode(&representation, resource, 0);
    if (!preview)
        return nullptr;
    auto thumbnail = std::make_shared<Thumbnail>(preview);
    thumbnail->type = type;
    thumbnail->illumination = description.illumination;
    thumbnail->technique = description.technique;
    thumbnail->creatorInfo = description.creator;
    thumbnail->hasPreviewImageParameters = description.hasParameters;
    return thumbnail;
}

// Both ends are inclusive. The comparison runs in 64 bits because in 32-bit unsigned arithmetic a
// minimum of -1 would become 4294967295 and shut out smaller sizes.
bool within(std::uint32_t value, int minimum, int maximum)
{
    return static_cast<std::int64_t>(value) >= minimum
        && static_cast<std::int64_t>(value) <= maximum;
}

} // namespace

EIlluminationType readIllumination(
    const lumf::LumfBaseNode& parameters, const EIlluminationType& fallback)
{
    return readEnumeration(parameters, "Illumination", fallback);
}

ERenderingTechnique readTechnique(
    const lumf::LumfBaseNode& parameters, const ERenderingTechnique& fallback)
{
    return readEnumeration(parameters, "Technique", fallback);
}

ECreator readCreator(const lumf::LumfBaseNode& parameters, const ECreator& fallback)
{
    return readEnumeration(parameters, "Creator", fallback);
}

// The caller's vector is replaced only when the array could be read; on false it keeps its former
// contents.
bool readCreatorVersion(const lumf::LumfBaseNode& parameters, std::vector<std::uint32_t>& version)
{
    std::vector<std::int32_t> values;
    if (!lumf::readIntArrayData(parameters, "CreatorVersion", values))
        return false;
    version.assign(values.begin(), values.end());
    return true;
}

// Visits the previews in index order until the callback returns false. Indices without a node are
// skipped, so the callback always gets a real one.
void forEachPreviewImage(const lumf::LumfBaseNode& representation,
    const std::function<bool(lumf::LumfBaseNode& preview, const EThumbnailType& type)>& callback)
{
    const std::uint32_t count = lumf::getNumPreviewImages(representation, false);
    for (std::uint32_t i = 0; i < count; ++i) {
        lumf::LumfBaseNode* preview = lumf::getPreviewImage(representation, i, false, false);
        if (!preview)
            continue;
        // Only the exact name "default" gives the default type; any other name counts as custom.
        const bool isDefault
            = lumf::getPreviewImageName(representation, i, false, false) == "default";
        if (!callback(*preview,
                EThumbnailType(isDefault ? EThumbnailType::Default : EThumbnailType::Custom)))
            return;
    }
}

// A null representation gives a null list, whereas a representation without usable previews gives
// an empty one.
std::shared_ptr<ThumbnailPtrList> createPreviewThumbnails(
    const lumf::LumfBaseNode* representation, int minimum, int maximum)
{
    if (!representation)
        return nullptr;
    auto thumbnails = std::make_shared<ThumbnailPtrList>();
    forEachPreviewImage(
        *representation, [&](lumf::LumfBaseNode& preview, const EThumbnailType& type) {
            // The returned list lives until the loop ends, so its elements can be moved out
            // instead of copied.
            for (ThumbnailPtr& thumbnail :
                createThumbnailsOfPreviewImage(*representation, preview, type, minimum, maximum))
                thumbnails->push_back(std::move(thumbnail));
            return true;
        });
    return thumbnails;
}

ThumbnailPtrList createThumbnailsOfPreviewImage(const lumf::LumfBaseNode& representation,
    lumf::LumfBaseNode& preview, const EThumbnailType& type, int minimum, int maximum)
{
    ThumbnailPtrList thumbnails;
    if (const auto* mipMap = dynamic_cast<const lumf::LumfMipMapNode*>(&preview)) {
        // Read once from the mipmap node, since all its levels share the same parameters.
        const Description description = describe(preview);
        const auto levels = static_cast<int>(mipMap->getNumChildren());
        for (int level = 0; level < levels; ++level) {
            // Width and height must both fit: with a range of 64 to 128, a 128 by 64 level is
            // taken and a 256 by 128 one passed over.
            if (!within(mipMap->getLevelWidthPixel(level, 0), minimum, maximum)
                || !within(mipMap->getLevelHeightPixel(level, 0), minimum, maximum))
                continue;
            // Levels are children named by their decimal number, starting at "0"; one that cannot
            // be loaded is left out.
            if (ThumbnailPtr thumbnail = thumbnailOf(
                    representation, mipMap->getChild(std::to_string(level)), type, description))
                thumbnails.push_back(std::move(thumbnail));
        }
    }
    // Reached by plain image nodes and by mipmaps that gave no thumbnail above. The size of this
    // one is not held to the range, so callers can receive an image outside it.
    if (thumbnails.empty()) {
        if (ThumbnailPtr thumbnail = createThumbnailOfPreviewImage(representation, preview, type))
            thumbnails.push_back(std::move(thumbnail));
    }
    return thumbnails;
}

// Uses level 0 of a mipmap or the data node itself; a node of any other kind gives null.
ThumbnailPtr createThumbnailOfPreviewImage(const lumf::LumfBaseNode& representation,
    lumf::LumfBaseNode& preview, const EThumbnailType& type)
{
    const lumf::LumfBaseNode* image = &preview;
    if (const auto* mipMap = dynamic_cast<const lumf::LumfMipMapNode*>(&preview))
        image = mipMap->getChild("0");
    else if (!dynamic_cast<const lumf::LumfDataNode*>(&preview))
        return nullptr;
    return thumbnailOf(representation, image, type, describe(preview));
}

} // namespace Libraries::Materials::Thumbnails
