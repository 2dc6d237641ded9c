#pragma once

#include <lumf/ImageOrigin.h>
#include <lumf/RepresentationParameterType.h>
#include <lumf/node/CollectionNodes.h>
#include <lumf/node/LumfRegularNode.h>

#include <ov/image/ImageFwd.h>

#include <cstdint>
#include <string>
#include <vector>

// Resources: the data a representation reads through its resource operators.
// Every class derived from LumfResourceNode answers `isResource`. Like every
// node class they add no data: see LumfBaseNode for ownership and threads.
// Every answer is read from the file on each call; missing data is never an
// error but gives the caller's default, false, 0 or null. HDF5 failures of
// the dataset layer pass through (std::runtime_error "HDF5 call failed",
// "Unknown scalar type" from `getDataKind`).

namespace MIRAVEL::utils {
template <typename T> class Texture;
}

namespace lumf {

class LumfResourceLookupOperatorNode;

/// One texture per mip level (level 0 the finest) or per enumeration member.
using TextureList = std::vector<MIRAVEL::utils::Texture<float>>;

/// Base of the resources; no key.
///
/// The virtual operations below are what every resource answers. The base
/// gives the neutral answer (the default, false, 0) except where the data
/// node, the collection, the enumeration and the mip map all share one
/// behaviour: the millimetre and origin setters, the texture origin, and the
/// spectral questions answered from the applicable colour specification.
/// Uniform and colour resources override those with their fixed answers.
class LumfResourceNode : public LumfRegularNode {
    LUMF_NO_TYPE_KEY()
    bool isResource() const override { return true; }

    // --- the operations of the resource branch ----------------------------------------
    /// The resource has an extent over the surface (a texture).
    virtual bool isSpatiallyVarying() const;
    virtual std::uint32_t getWidthPixel(std::uint32_t defaultValue, bool noLegacy) const;
    virtual std::uint32_t getHeightPixel(std::uint32_t defaultValue, bool noLegacy) const;
    virtual float getWidthMM(float defaultValue, bool noLegacy) const;
    virtual float getHeightMM(float defaultValue, bool noLegacy) const;
    /// Writes "WidthMM" as a scalar 32-bit float; false when the write was
    /// refused (read-only file) or failed.
    virtual bool setWidthMM(float value);
    virtual bool setHeightMM(float value);
    /// The own or inherited origin (see `findTextureOrigin`); else `defaultValue`,
    /// or in a file of major version 0 (unless `noLegacy`) the "RightHanded"
    /// of the first using representation's processing information.
    virtual ImageOrigin getTextureOrigin(ImageOrigin defaultValue, bool noLegacy) const;
    /// Writes the origin's name as "TextureOrigin"; an unset origin removes
    /// it. False when the write was refused or failed.
    virtual bool setTextureOrigin(ImageOrigin origin);
    /// Exactly three values into `out` (untouched otherwise).
    virtual bool readVec3(float out[3]) const;
    /// The spectrum at its wavelengths, or the wavelengths alone; false where
    /// the node holds none, or wavelengths that do not strictly ascend with
    /// finite values, between which no spectrum can be interpolated.
    virtual bool readSpectrum(std::vector<float>& wavelengths, std::vector<float>& values) const;
    virtual bool readWavelengths(std::vector<float>& out) const;
    virtual bool isSpectral() const;
    virtual std::uint64_t getResourceRank() const;
    /// 0 for an axis at or beyond the rank.
    virtual std::uint64_t getResourceExtent(std::uint64_t axis) const;
    /// Reads one level into `image`, resized to width, height, depth and
    /// channels of the values; with `flattenExtraAxes` every axis after the
    /// first two of the axis order becomes a channel.
    virtual bool readTexture(ov::Image<float>& image, int level, bool flattenExtraAxes) const;
    /// Exactly one value.
    virtual bool readScalar(float& out) const;
    virtual bool readValues(std::vector<float>& out) const;
    virtual bool readTextures(TextureList& textures, bool flattenExtraAxes) const;
    /// 0 resource enumeration, 1 data nodes, 2 mip map, 3 uniform,
    /// 4 trichromatic colour, 5 spectrum, -1 resource collection.
    virtual int getResourceKind() const;
    virtual bool isHalfPrecision() const;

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
    bool writeImages(const TextureList& textures, bool forceData, bool asHalf);
    /// As `writeImages`, each texture stored with `writeImageWithLayout`.
    bool writeImagesWithLayout(const TextureList& textures, const std::vector<std::uint64_t>& order,
        const std::vector<std::uint64_t>& extents, bool asHalf);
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

    // --- properties shared by every resource ------------------------------------------
    /// The inherited "Type" (empty text: unset); else `defaultValue`, or in a
    /// file of major version 0 (unless `noLegacy`) the "Type" of the metadata
    /// child, then of the referencing lookup operators' metadata children.
    RepresentationParameterType getParameterType(
        RepresentationParameterType defaultValue, bool noLegacy) const;
    /// Writes or (unset) removes "Type"; with `alsoLayout` also the type's
    /// layout. False when a write or removal was refused or failed.
    bool setParameterType(RepresentationParameterType type, bool alsoLayout);
    /// The inherited "Layout", slowest axis first; legacy files also the
    /// "Dimensions" lists.
    bool getLayout(std::vector<std::wstring>& out, bool noLegacy) const;
    /// Writes "Layout" (only on spatially varying resources); an empty list
    /// removes it. False when a write or removal was refused or failed.
    bool setLayout(const std::vector<std::wstring>& labels);
    /// The extent of "Data" along the axis the layout labels `label`; false
    /// unless layout and "Data" have the same non-zero length.
    bool getLayoutAxisExtent(const std::wstring& label, std::uint32_t& extent) const;
    /// [V axis, U axis, the others ascending] with a layout naming both; the
    /// default order without a layout; false (out untouched) otherwise.
    bool getAxisOrder(std::vector<std::uint64_t>& out) const;
    /// The order and the extents of its axes after the first two.
    bool getAxisOrderAndExtents(
        std::vector<std::uint64_t>& order, std::vector<std::uint64_t>& extents) const;
    bool readTexturesWithLayout(TextureList& textures, std::vector<std::uint64_t>& order,
        std::vector<std::uint64_t>& extents) const;
    /// The own "TOP_LEFT" or "BOTTOM_LEFT" (any other text counts as absent),
    /// else the resource parent's origin with default "TOP_LEFT", else unset.
    ImageOrigin findTextureOrigin() const;
    /// Where files of major version 0 kept sizes; null when none is found.
    LumfRepresentationInfoNode* findRepresentationInfo() const;
    /// The representations of the file whose resources include this node.
    void getUsingRepresentations(std::vector<LumfRepresentationNode*>& out) const;
    /// The lookup operators of the material (or file) with a location that
    /// resolves to this node; once per such location.
    void getReferencingLookupOperators(std::vector<LumfResourceLookupOperatorNode*>& out) const;
    bool isSpectralConvertible(bool ignoreColorSpec) const;
    /// A new lookup operator child `name` (`createTypedChild`; `replace`
    /// removes a child of that name first); null when refused.
    LumfResourceLookupOperatorNode* createResourceLookupOperatorNode(
        const std::string& name, bool replace);

protected:
    /// "Color" resources with a spectral applicable colour specification.
    bool isSpectralColorResource() const;
    /// The applicable colour specification's "Wavelengths" when the resource
    /// is a spectral colour resource.
    bool readColorSpecWavelengths(std::vector<float>& out) const;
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

/// Key "com.orvane.Data": an array of rank 1 to 4 in "Data", its axes
/// labelled by the inherited "Layout".
class LumfDataNode : public LumfResourceNode {
    LUMF_NODE_TYPE_KEY()
    bool isSpatiallyVarying() const override;
    std::uint32_t getWidthPixel(std::uint32_t defaultValue, bool noLegacy) const override;
    std::uint32_t getHeightPixel(std::uint32_t defaultValue, bool noLegacy) const override;
    float getWidthMM(float defaultValue, bool noLegacy) const override;
    float getHeightMM(float defaultValue, bool noLegacy) const override;
    bool readVec3(float out[3]) const override;
    bool isSpectral() const override;
    std::uint64_t getResourceRank() const override;
    std::uint64_t getResourceExtent(std::uint64_t axis) const override;
    /// Level 0 only. Fails, before the image is resized, when the layout's
    /// length differs from the rank or an extent is 0.
    bool readTexture(ov::Image<float>& image, int level, bool flattenExtraAxes) const override;
    bool readScalar(float& out) const override;
    bool readTextures(TextureList& textures, bool flattenExtraAxes) const override;
    int getResourceKind() const override;
    bool isHalfPrecision() const override;
};

/// Key "com.orvane.Image": "Data" of rank 3 [height, width, channels].
class LumfImageNode final : public LumfDataNode {
    LUMF_NODE_TYPE_KEY()
    std::uint32_t getWidthPixel(std::uint32_t defaultValue, bool noLegacy) const override;
    std::uint32_t getHeightPixel(std::uint32_t defaultValue, bool noLegacy) const override;
};

/// Key "com.orvane.Jp2kCompressedData": "Data" is the compressed form, never
/// decoded here; the sizes come from the inherited "WidthPixel"/"HeightPixel".
class LumfJp2kCompressedDataNode final : public LumfDataNode {
    LUMF_NODE_TYPE_KEY()
    std::uint32_t getWidthPixel(std::uint32_t defaultValue, bool noLegacy) const override;
    std::uint32_t getHeightPixel(std::uint32_t defaultValue, bool noLegacy) const override;
};

/// Key "com.orvane.PcaCompressedData"; sizes as the other compressed node.
class LumfPcaCompressedDataNode final : public LumfDataNode {
    LUMF_NODE_TYPE_KEY()
    std::uint32_t getWidthPixel(std::uint32_t defaultValue, bool noLegacy) const override;
    std::uint32_t getHeightPixel(std::uint32_t defaultValue, bool noLegacy) const override;
};

/// Key "com.orvane.Uniform": one value per channel in "Data"; no extent, no
/// origin, no layout.
class LumfUniformNode final : public LumfResourceNode {
    LUMF_NODE_TYPE_KEY()
    std::uint32_t getWidthPixel(std::uint32_t defaultValue, bool noLegacy) const override;
    std::uint32_t getHeightPixel(std::uint32_t defaultValue, bool noLegacy) const override;
    float getWidthMM(float defaultValue, bool noLegacy) const override;
    float getHeightMM(float defaultValue, bool noLegacy) const override;
    bool setWidthMM(float value) override;
    bool setHeightMM(float value) override;
    ImageOrigin getTextureOrigin(ImageOrigin defaultValue, bool noLegacy) const override;
    bool setTextureOrigin(ImageOrigin origin) override;
    bool readVec3(float out[3]) const override;
    bool readSpectrum(std::vector<float>& wavelengths, std::vector<float>& values) const override;
    std::uint64_t getResourceRank() const override;
    std::uint64_t getResourceExtent(std::uint64_t axis) const override;
    bool readScalar(float& out) const override;
    bool readValues(std::vector<float>& out) const override;
    bool readTextures(TextureList& textures, bool flattenExtraAxes) const override;
    int getResourceKind() const override;
    bool isHalfPrecision() const override;
};

/// Base of the colour resources; no key. One pixel, no origin, no layout.
class LumfColorNode : public LumfResourceNode {
    LUMF_NO_TYPE_KEY()
    std::uint32_t getWidthPixel(std::uint32_t defaultValue, bool noLegacy) const override;
    std::uint32_t getHeightPixel(std::uint32_t defaultValue, bool noLegacy) const override;
    float getWidthMM(float defaultValue, bool noLegacy) const override;
    float getHeightMM(float defaultValue, bool noLegacy) const override;
    bool setWidthMM(float value) override;
    bool setHeightMM(float value) override;
    ImageOrigin getTextureOrigin(ImageOrigin defaultValue, bool noLegacy) const override;
    bool setTextureOrigin(ImageOrigin origin) override;
    std::uint64_t getResourceRank() const override;
};

/// Key "com.orvane.TrichromaticColor": three values in "Values".
class LumfTrichromaticColorNode final : public LumfColorNode {
    LUMF_NODE_TYPE_KEY()
    bool readVec3(float out[3]) const override;
    bool isSpectral() const override;
    std::uint64_t getResourceExtent(std::uint64_t axis) const override;
    bool readTexture(ov::Image<float>& image, int level, bool flattenExtraAxes) const override;
    bool readValues(std::vector<float>& out) const override;
    bool readTextures(TextureList& textures, bool flattenExtraAxes) const override;
    int getResourceKind() const override;
    bool isHalfPrecision() const override;
};

/// Key "com.orvane.Spectrum": values in "Data" at the "Wavelengths".
class LumfSpectrumNode final : public LumfColorNode {
    LUMF_NODE_TYPE_KEY()
    bool readSpectrum(std::vector<float>& wavelengths, std::vector<float>& values) const override;
    bool readWavelengths(std::vector<float>& out) const override;
    bool isSpectral() const override;
    std::uint64_t getResourceExtent(std::uint64_t axis) const override;
    bool readValues(std::vector<float>& out) const override;
    bool readTextures(TextureList& textures, bool flattenExtraAxes) const override;
    int getResourceKind() const override;
    bool isHalfPrecision() const override;
};

/// Key "com.orvane.ResourceCollection".
class LumfResourceCollectionNode final
    : public LumfCollectionNode<LumfResourceNode, LumfResourceNode> {
    LUMF_NODE_TYPE_KEY()

    // --- resource collections (overrides) ---
    // Named resources of any kind: only the sizes are the collection's own
    // (inherited "WidthPixel", "WidthMM", ...); it reads no values itself.
    bool isSpatiallyVarying() const override;
    std::uint32_t getWidthPixel(std::uint32_t defaultValue, bool noLegacy) const override;
    std::uint32_t getHeightPixel(std::uint32_t defaultValue, bool noLegacy) const override;
    float getWidthMM(float defaultValue, bool noLegacy) const override;
    float getHeightMM(float defaultValue, bool noLegacy) const override;
    bool isSpectral() const override;
    // --- end resource collections ---
};

/// Key "com.orvane.ResourceEnumeration".
class LumfResourceEnumerationNode final
    : public LumfEnumerationNode<LumfResourceNode, LumfResourceNode> {
    LUMF_NODE_TYPE_KEY()

    // --- resource collections (overrides) ---
    /// The member named by the decimal `index` when it is a resource, else null.
    LumfResourceNode* getResourceAt(std::uint64_t index) const;

    // Members "0", "1", ... form one resource: sizes and ranks come from member
    // 0, three scalar members make a vector, single-value questions go to the
    // only member (false with any other member count).
    bool isSpatiallyVarying() const override;
    std::uint32_t getWidthPixel(std::uint32_t defaultValue, bool noLegacy) const override;
    std::uint32_t getHeightPixel(std::uint32_t defaultValue, bool noLegacy) const override;
    float getWidthMM(float defaultValue, bool noLegacy) const override;
    float getHeightMM(float defaultValue, bool noLegacy) const override;
    /// The only member's vector, or the scalars of exactly three members.
    bool readVec3(float out[3]) const override;
    bool readSpectrum(std::vector<float>& wavelengths, std::vector<float>& values) const override;
    bool isSpectral() const override;
    std::uint64_t getResourceRank() const override;
    std::uint64_t getResourceExtent(std::uint64_t axis) const override;
    /// Member `level` (0 <= level < member count) read as its level 0.
    bool readTexture(ov::Image<float>& image, int level, bool flattenExtraAxes) const override;
    bool readScalar(float& out) const override;
    bool readValues(std::vector<float>& out) const override;
    /// One texture per member in order; the first failure ends with false,
    /// keeping the textures read so far.
    bool readTextures(TextureList& textures, bool flattenExtraAxes) const override;
    int getResourceKind() const override;
    /// True when some member is a resource and all resource members are half.
    bool isHalfPrecision() const override;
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

    // The base level answers the pixel size, rank and single values; the
    // mip map's own "WidthPixel" is never read.
    bool isSpatiallyVarying() const override;
    std::uint32_t getWidthPixel(std::uint32_t defaultValue, bool noLegacy) const override;
    std::uint32_t getHeightPixel(std::uint32_t defaultValue, bool noLegacy) const override;
    /// Its own, else a level's own (finest first), else inherited; no legacy places.
    float getWidthMM(float defaultValue, bool noLegacy) const override;
    float getHeightMM(float defaultValue, bool noLegacy) const override;
    bool readVec3(float out[3]) const override;
    std::uint64_t getResourceRank() const override;
    std::uint64_t getResourceExtent(std::uint64_t axis) const override;
    /// Level `level` read as a plain data node.
    bool readTexture(ov::Image<float>& image, int level, bool flattenExtraAxes) const override;
    bool readScalar(float& out) const override;
    /// One texture per level; after the first failure no further level is read.
    bool readTextures(TextureList& textures, bool flattenExtraAxes) const override;
    int getResourceKind() const override;
    /// True when some level is a data node and all data levels are half.
    bool isHalfPrecision() const override;
    // --- end resource collections ---
};

// --- free helpers of the resource nodes ----------------------------------------------

/// The node's own "WidthPixel" / "HeightPixel" (one 32-bit int), else
/// `defaultValue`.
std::uint32_t readWidthPixel(const LumfBaseNode& node, std::uint32_t defaultValue);
std::uint32_t readHeightPixel(const LumfBaseNode& node, std::uint32_t defaultValue);

/// [1, 2, 0, 3] for rank 4, else [0, 1, ..., rank - 1].
void getDefaultAxisOrder(std::uint64_t rank, std::vector<std::uint64_t>& out);

/// Reorders a row-major array of 4-byte elements so that destination axis j
/// is source axis order[j], and sets `shape` to the new shape. False, with
/// nothing written, for a null buffer, shape and order of different or zero
/// length, an extent of 0, or an order that is no permutation. The buffers
/// must not overlap.
bool permuteAxes(const float* source, float* destination, std::vector<std::uint64_t>& shape,
    const std::vector<std::uint64_t>& order);

/// The colour specification of a resource: its own or a resource ancestor's
/// "ColorSpec" link or "RColorSpec" name, else (unless `noDefault`) the
/// default of its representation information.
LumfColorSpecNode* getColorSpecNode(const LumfBaseNode& node, bool noDefault);
/// The own or a resource ancestor's colour specification only.
LumfColorSpecNode* findOwnColorSpecNode(const LumfBaseNode& node);

} // namespace lumf
