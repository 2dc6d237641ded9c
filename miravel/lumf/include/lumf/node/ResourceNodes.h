#pragma once

#include <lumf/node/CollectionNodes.h>
#include <lumf/node/LumfRegularNode.h>

// --- resource collections: writer argument types ---
#include <ov/image/ImageFwd.h>

#include <cstdint>
#include <string>
#include <vector>

namespace MIRAVEL::utils {
template <typename T> class Texture;
} // namespace MIRAVEL::utils
// --- end resource collections ---

// Resources: the data a representation reads through its resource operators.
// Every class derived from LumfResourceNode answers `isResource`. Like every
// node class they add no data: see LumfBaseNode for ownership and threads.

namespace lumf {

/// Base of the resources; no key.
class LumfResourceNode : public LumfRegularNode {
    LUMF_NO_TYPE_KEY()
    bool isResource() const override { return true; }

    // --- resource collections: scope paths and image writers ---
    /// The names from below the resource scope root down to this node, joined
    /// by "/"; empty for the scope root (a node whose parent is no resource).
    std::string getResourcePath() const;

    // The writers store into this node when it has the class they need (a data,
    // uniform or mip-map node); otherwise they replace it, through its regular
    // parent, by an empty node of that class under the same name. THIS NODE IS
    // THEN DELETED: callers find the new one with the parent's `getChild`. A
    // writer answers false, with nothing further written, when the replacement,
    // a mip level or a dataset write is refused (read-only file) or fails, and
    // for shapes that do not cover the values exactly. Nothing is thrown beyond
    // what the dataset writers and std::bad_alloc throw.

    /// [height, width, channels] (depth 1) or [depth, height, width, channels]
    /// as floats or, with `asHalf`, halves; with `asMipMap` and more than one
    /// pixel a mip map of box-filtered levels, "0" the finest.
    bool writeImage(const ov::Image<float>& image, bool asMipMap, bool asHalf);
    /// One texture of one pixel (and no `forceData`): a uniform of its
    /// channels; one other texture: `writeImage`; none or several: a mip map
    /// with one level per texture.
    bool writeImages(
        const std::vector<MIRAVEL::utils::Texture<float>>& textures, bool forceData, bool asHalf);
    /// As `writeImages`, each texture stored with `writeImageWithLayout`.
    bool writeImagesWithLayout(const std::vector<MIRAVEL::utils::Texture<float>>& textures,
        const std::vector<std::uint64_t>& order, const std::vector<std::uint64_t>& extents,
        bool asHalf);
    /// The image seen as [height, width, extents...] stored with its axes put
    /// back in `order` (the inverse of reading with that axis order). The
    /// extents must multiply to depth x channels.
    bool writeImageWithLayout(const ov::Image<float>& image,
        const std::vector<std::uint64_t>& order, const std::vector<std::uint64_t>& extents,
        bool asHalf);
    /// "Data" of that shape; `values` must hold exactly its element count.
    /// Halves round to the nearest even; an empty shape is refused for them.
    bool writeArray(
        const std::vector<float>& values, const std::vector<std::uint64_t>& shape, bool asHalf);
    /// "Data" as a one-dimensional float list on a uniform node; an empty
    /// list removes "Data".
    bool writeUniform(const std::vector<float>& values);
    // --- end resource collections ---
};

// Collections and enumerations of resources are resources themselves. Their
// template instances over LumfResourceNode have no key: only the named
// classes below, with keys of their own, are registered.

template <class E> class LumfCollectionNode<E, LumfResourceNode> : public LumfResourceNode {
    LUMF_NO_TYPE_KEY()
    bool isCollection() const override { return true; }
};

template <class E> class LumfEnumerationNode<E, LumfResourceNode> : public LumfResourceNode {
    LUMF_NO_TYPE_KEY()
    bool isEnumeration() const override { return true; }
};

/// Key "com.orvane.Data".
class LumfDataNode : public LumfResourceNode {
    LUMF_NODE_TYPE_KEY()
};

/// Key "com.orvane.Image".
class LumfImageNode final : public LumfDataNode {
    LUMF_NODE_TYPE_KEY()
};

/// Key "com.orvane.Jp2kCompressedData".
class LumfJp2kCompressedDataNode final : public LumfDataNode {
    LUMF_NODE_TYPE_KEY()
};

/// Key "com.orvane.PcaCompressedData".
class LumfPcaCompressedDataNode final : public LumfDataNode {
    LUMF_NODE_TYPE_KEY()
};

/// Key "com.orvane.Uniform".
class LumfUniformNode final : public LumfResourceNode {
    LUMF_NODE_TYPE_KEY()
};

/// Base of the colour resources; no key.
class LumfColorNode : public LumfResourceNode {
    LUMF_NO_TYPE_KEY()
};

/// Key "com.orvane.TrichromaticColor".
class LumfTrichromaticColorNode final : public LumfColorNode {
    LUMF_NODE_TYPE_KEY()
};

/// Key "com.orvane.Spectrum".
class LumfSpectrumNode final : public LumfColorNode {
    LUMF_NODE_TYPE_KEY()
};

/// Key "com.orvane.ResourceCollection".
class LumfResourceCollectionNode final
    : public LumfCollectionNode<LumfResourceNode, LumfResourceNode> {
    LUMF_NODE_TYPE_KEY()

    // --- resource collections (overrides) ---
    // --- end resource collections ---
};

/// Key "com.orvane.ResourceEnumeration".
class LumfResourceEnumerationNode final
    : public LumfEnumerationNode<LumfResourceNode, LumfResourceNode> {
    LUMF_NODE_TYPE_KEY()

    // --- resource collections (overrides) ---
    /// The member named by the decimal `index` when it is a resource, else null.
    LumfResourceNode* getResourceAt(std::uint64_t index) const;
    // --- end resource collections ---
};

/// Mip levels "0", "1", ... of one image, level 0 the finest; key
/// "com.orvane.MipMap".
class LumfMipMapNode final : public LumfEnumerationNode<LumfDataNode, LumfResourceNode> {
    LUMF_NODE_TYPE_KEY()

    // --- resource collections (overrides) ---
    /// The level "0" when it is a data node, else null.
    LumfDataNode* getBaseLevel() const;
    /// The level's pixel size (no legacy places), or `defaultValue` without
    /// such a level.
    std::uint32_t getLevelWidthPixel(int level, std::uint32_t defaultValue) const;
    std::uint32_t getLevelHeightPixel(int level, std::uint32_t defaultValue) const;
    /// A new empty data level named by the current child count; null when the
    /// registry gives no data node for "com.orvane.Data" or the creation is
    /// refused (read-only file, the name taken).
    LumfDataNode* appendLevel();
    // --- end resource collections ---
};

} // namespace lumf
