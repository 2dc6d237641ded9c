#pragma once

#include <Libraries/Materials/Thumbnails/Thumbnail.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace lumf {
class LumfBaseNode;
}

/// Thumbnails read from the preview images stored with a representation of
/// a material file: read, never rendered. Nodes are borrowed from the open
/// file (one thread at a time per file); the file layer's exceptions pass.
namespace Libraries::Materials::Thumbnails {

using ThumbnailPtrList = std::vector<ThumbnailPtr>;

/// Calls `callback` with each stored preview image (by name order; the
/// fallback place's first is "default") and its type: "Default" for the
/// name "default" exactly, "Custom" otherwise; stops when it answers false.
void forEachPreviewImage(const lumf::LumfBaseNode& representation,
    const std::function<bool(lumf::LumfBaseNode& preview, const EThumbnailType& type)>& callback);

/// Every level of each preview between `minimum` and `maximum` pixels wide
/// and high (both inclusive), or the whole preview when none fits, in the
/// order of the previews and of their levels. Null without a representation.
std::shared_ptr<ThumbnailPtrList> createPreviewThumbnails(
    const lumf::LumfBaseNode* representation, int minimum, int maximum);
ThumbnailPtrList createThumbnailsOfPreviewImage(const lumf::LumfBaseNode& representation,
    lumf::LumfBaseNode& preview, const EThumbnailType& type, int minimum, int maximum);
/// The preview's finest level (or itself, a data node); null when it has no
/// readable picture.
ThumbnailPtr createThumbnailOfPreviewImage(const lumf::LumfBaseNode& representation,
    lumf::LumfBaseNode& preview, const EThumbnailType& type);

/// The string datasets "Illumination", "Technique" and "Creator" of a
/// parameter node: `fallback` when absent, unset when empty.
EIlluminationType readIllumination(
    const lumf::LumfBaseNode& parameters, const EIlluminationType& fallback);
ERenderingTechnique readTechnique(
    const lumf::LumfBaseNode& parameters, const ERenderingTechnique& fallback);
ECreator readCreator(const lumf::LumfBaseNode& parameters, const ECreator& fallback);
/// The one-dimensional "CreatorVersion"; false, `version` untouched,
/// otherwise.
bool readCreatorVersion(const lumf::LumfBaseNode& parameters, std::vector<std::uint32_t>& version);

} // namespace Libraries::Materials::Thumbnails
