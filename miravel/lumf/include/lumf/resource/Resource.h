#pragma once

#include <lumf/ImageOrigin.h>
#include <lumf/RepresentationParameterType.h>
#include <lumf/ResourceLocation.h>
#include <lumf/ResourceOperatorType.h>
#include <lumf/node/NodeClassesFwd.h>
#include <lumf/resource/ColorSpec.h>

#include <ov/color/ColorFwd.h>
#include <ov/image/ImageDimensions.h>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <shared_mutex>
#include <string>
#include <utility>
#include <vector>

namespace MIRAVEL::utils {
template <typename T> class Texture;
} // namespace MIRAVEL::utils

namespace lumf::resource {

class Resource;
using ResourcePtr = boost::shared_ptr<Resource>;
using ResourceConstPtr = boost::shared_ptr<const Resource>;

using FloatTexture = MIRAVEL::utils::Texture<float>;
/// The mip levels of one component, level 0 (finest) first.
using LevelList = std::vector<FloatTexture>;
using LevelListPtr = boost::shared_ptr<LevelList>;
/// Per component, what the data-node reader found about its channels; kept
/// and passed on unchanged.
using ChannelLayoutEntry = std::vector<std::pair<std::int32_t, std::int32_t>>;
using AxisExtentsEntry = std::vector<std::uint64_t>;

/// A size in millimetres.
struct PhysicalSize {
    double width = 0.0;
    double height = 0.0;
};

/// A size in texels.
struct PixelSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

/// A size in texels, as resampling takes it.
struct TexelSize {
    std::uint64_t width = 0;
    std::uint64_t height = 0;
};

/// A step in texture coordinates (u, v) or in millimetres (x, y).
using Vector2d = std::array<double, 2>;

/// The decoded content of one resource of a material file: uniform values
/// or mip-mapped textures, possibly made of several components with their
/// own channels, with the colour specification, physical size and image
/// origin of its values.
///
/// Ownership: shared through boost::shared_ptr; owns its level lists (a
/// copy is deep). Thread safety: a resource is built by one thread and then
/// only read; any number of threads may then query, sample and convert it
/// at once. The one mutable state, the cached colour transform, sits behind
/// a reader-writer lock. `setColorSpec`, `addComponent`, `setValues`,
/// `mergeComponents`, `applyOperator` and the other changes must not run
/// while the resource is shared.
///
/// Exceptions: a component without the asked level (or without levels)
/// throws std::out_of_range "invalid vector subscript"; `applyOperator`
/// throws std::runtime_error "Texture sizes do not match!" or "Number of
/// channels does not match!" and then leaves the resource as it was. Reading
/// from nodes throws std::runtime_error "Initialization of resource
/// \"<location>\" failed." (node constructor), "Invalid resource from
/// resource operator node" (`fromOperatorNode`) and "Mismatching number of
/// color channels!" (`makeDefaultResource`).
/// Everything else that cannot answer returns false, null or 0.
class Resource final {
public:
    /// One entry per component; every component holds at least one level
    /// and all its levels share channel count and depth.
    std::vector<LevelListPtr> components;
    /// What the values are; unset when nobody said.
    RepresentationParameterType parameterType;
    /// 2 when the values were stored as half floats, else 0.
    std::int32_t storagePrecision = 0;
    /// false: a uniform resource whose levels are single texels.
    bool isTexture = false;
    std::vector<ChannelLayoutEntry> channelLayouts;
    std::vector<AxisExtentsEntry> axisExtents;
    /// Physical size; 0 for uniform resources.
    double widthMM = 0.0;
    double heightMM = 0.0;
    std::vector<std::wstring> channelNames;
    /// Where row 0 of the stored images lies; unset (or unknown) for none.
    ImageOrigin textureOrigin;

    Resource() = default;
    /// One uniform component of one 1 x 1 x 1 level with one channel per value.
    Resource(const std::vector<float>& values, const RepresentationParameterType& type);
    /// A uniform resource of one value, built where the caller keeps it.
    static Resource fromUniformValue(float value, const RepresentationParameterType& type)
    {
        return Resource(std::vector<float> { value }, type);
    }
    /// Deep copy; the copy starts with nothing cached.
    Resource(const Resource& other);
    Resource& operator=(const Resource& other);

    /// @name Sizes and channels
    /// @{
    std::uint64_t getNumLevels() const;
    std::uint64_t getWidth(std::uint64_t level) const;
    std::uint64_t getHeight(std::uint64_t level) const;
    std::uint64_t getDepth() const;
    std::uint64_t getNumChannels() const;
    /// The output channels of the colour transform into `targetSpec` when a
    /// colour resource has one, else `getNumChannels()`.
    std::uint64_t getNumChannels(const ColorSpecPtr& targetSpec) const;
    /// Largest width, height and depth and summed channels of the
    /// components at `level` (each clamped to its last level); all 0 when
    /// the first component lacks `level`.
    ov::ImageDimensions getDimensions(std::uint64_t level) const;
    PixelSize getMaxPixelSize(std::uint64_t level) const;
    /// Mean over all values of every component's coarsest level; NaN for a
    /// resource without values.
    float getMeanValue() const;
    /// True as soon as one value of `level` differs from `value` (NaN
    /// differs from everything).
    bool differsFrom(float value, std::uint64_t level) const;
    bool isSpectralColor() const;
    bool hasCanonicalColorSpec(bool force) const;
    /// @}

    /// @name Building
    /// @{
    const ColorSpecPtr& getColorSpec() const { return colorSpec; }
    /// Drops the cached transform when `spec` is another object.
    void setColorSpec(const ColorSpecPtr& spec);
    /// Appends a component; nothing when `levels` is empty.
    void addComponent(const LevelListPtr& levels, const ChannelLayoutEntry& layoutEntry,
        const AxisExtentsEntry& extentsEntry);
    /// Drops components beyond `count` or appends empty entries (which the
    /// caller must fill before any query).
    void resizeComponents(std::size_t count);
    /// Replaces every component by one uniform component holding `values`.
    void setValues(const std::vector<float>& values);
    /// @}

    /// The transform from the colour specification into `targetSpec`;
    /// empty when values are to be copied unchanged (no colour resource,
    /// no colour specification, an identity, or channels that match neither
    /// the colour specification nor three). Made once per target and kept
    /// until another target is asked for; thread-safe.
    ov::ColorTransformPtr getColorTransform(const ColorSpecPtr& targetSpec) const;

    /// @name Sampling
    /// Each writes up to `count` floats to `out` and returns whether all
    /// `count` were produced; what was written stays on failure.
    /// @{
    /// The channels of all components at (u, v) of `level` and `layer`; a
    /// single produced value fills every place.
    bool getValues(float* out, std::size_t count, float u, float v, const ImageOrigin& origin,
        std::uint64_t level, bool interpolate, bool wrap, std::uint64_t layer) const;
    /// As `getValues`, converted into `targetSpec` for a colour resource.
    /// Allocates nothing on the heap for transforms of up to 256 inputs.
    bool getValuesTransformed(float* out, std::size_t count, float u, float v,
        const ImageOrigin& origin, std::uint64_t level, bool interpolate,
        const ColorSpecPtr& targetSpec, bool wrap, std::uint64_t layer) const;
    /// As `getValuesTransformed` at a position in millimetres.
    bool getValuesAtMM(float* out, std::size_t count, const Vector2d& positionMM,
        const ImageOrigin& origin, std::uint64_t level, bool interpolate,
        const ColorSpecPtr& targetSpec, bool wrap, std::uint64_t layer) const;
    /// Trilinear lookup over the mip levels for the footprint of one output
    /// sample (`du`, `dv`: how far u and v move across it).
    bool getValuesFiltered(float* out, std::size_t count, float u, float v, const Vector2d& du,
        const Vector2d& dv, const ImageOrigin& origin, bool wrap) const;
    /// @}

    /// @name Textures
    /// @{
    /// The resource as one texture of `level`, resized to `dims` and
    /// `sizeMM`, mirrored to `origin` and converted into `targetSpec`.
    /// Returns `out`, or the stored level itself (read-only, valid while the
    /// resource is unchanged) when nothing had to be done and `forceCopy` is
    /// false; null when the request cannot be met (`out` may then hold
    /// partial data).
    const FloatTexture* toTexture(FloatTexture* out, const ImageOrigin& origin, std::uint64_t level,
        bool forceCopy, const std::optional<ov::ImageDimensions>& dims,
        const std::optional<PhysicalSize>& sizeMM, ColorSpecPtr targetSpec,
        bool expandUniform) const;
    /// Fills `out` (resized to `pixelSize` and all channels) by filtered,
    /// wrapping sampling of all components over `sizeMM` starting at
    /// `offsetMM`. Null when `out` is null or there are no components.
    FloatTexture* sampleInto(FloatTexture* out, const ImageOrigin& origin,
        const PixelSize& pixelSize, const PhysicalSize& sizeMM, const Vector2d& offsetMM) const;
    /// Replaces several components by one; false only without components.
    bool mergeComponents();
    /// @}

    /// @name Arithmetic
    /// @{
    Resource& operator*=(const Resource& other);
    Resource& operator+=(const Resource& other);
    Resource& operator-=(const Resource& other);
    Resource& operator/=(const Resource& other);
    /// Combines `other` into this resource element by element, level by
    /// level, after bringing both to a common size, channel count and
    /// colour specification. False, with this resource unchanged, for an
    /// operator that is not arithmetic or operands that cannot be matched.
    bool applyOperator(const Resource& other, const ResourceOperatorType& op);
    /// The colour specification of the result of combining `a` and `b`.
    static ColorSpecPtr combineColorSpecs(const Resource& a, const Resource& b);
    /// @}

    /// @name Material-file nodes
    /// Reading and writing run on the thread that holds the file; node
    /// arguments are borrowed. HDF5 failures of the node layer pass through.
    /// @{
    /// Reads the lookup operator `node` (see `initFromNode`). Throws
    /// std::runtime_error "Initialization of resource \"<location>\" failed."
    /// when that fails, <location> being the default resource location of
    /// the node's semantic.
    explicit Resource(const LumfResourceLookupOperatorNode* node, bool merge = false,
        bool convertSpectral = false);
    /// Replaces the content by what the lookup operator's locations hold;
    /// false for a null node, a location that cannot be read and has no
    /// default, a texture the representation class does not admit, or no
    /// component at all.
    bool initFromNode(const LumfResourceLookupOperatorNode* node, bool merge, bool convertSpectral);
    /// Arithmetic operators combine their operands in order; a refused
    /// combination fails the read. Anything else is read as a lookup
    /// operator.
    bool initFromOperatorNode(
        const LumfResourceOperatorNode* operatorNode, bool merge, bool convertSpectral);
    /// A new resource read by `initFromOperatorNode`; empty when that fails.
    static ResourcePtr createFromOperatorNode(
        const LumfResourceOperatorNode* operatorNode, bool merge, bool convertSpectral);
    /// As `createFromOperatorNode`; throws std::runtime_error "Invalid
    /// resource from resource operator node" instead of giving empty.
    static ResourcePtr fromOperatorNode(
        const LumfResourceOperatorNode* operatorNode, bool merge, bool convertSpectral);
    /// The resource node of entry `index` of the operator's locations; null
    /// for an empty, unresolvable or missing entry.
    static LumfResourceNode* resolveResourceLocation(
        const LumfBaseNode& operatorNode, std::size_t index);
    /// Whether `node` lies in an operand of the nearest enclosing layering
    /// operator other than its last.
    static bool isInUpperLayer(const LumfBaseNode* node);
    /// Both "U" and "V" are among the names.
    static bool hasUVChannels(const std::vector<std::wstring>& names);
    /// A uniform resource of `channels` default values of `semantic`.
    /// Throws std::runtime_error "Mismatching number of color channels!" for
    /// a colour resource whose spec (default "sRGB,E") has another count.
    static ResourcePtr makeDefaultResource(
        int semantic, bool upperLayer, std::uint64_t channels, const ColorSpecPtr& spec);
    /// Writes the components into the resources the lookup operator's
    /// locations name in the scope `scopeKind`, then their metadata; false
    /// without components or when a component cannot be written (the
    /// metadata are then left alone).
    bool writeToNode(LumfResourceOperatorNode* operatorNode, ResourceLocation scopeKind) const;
    /// @}

private:
    /// Names the target of the cached transform: the object and its owner,
    /// held weakly so a dead target's storage cannot alias a new one.
    struct TransformKey {
        const void* object = nullptr;
        boost::weak_ptr<const void> owner;
        bool refersToSameAs(const TransformKey& other) const;
    };
    static TransformKey makeTransformKey(const ColorSpecPtr& targetSpec);
    void updateColorTransform(const TransformKey& key, const ColorSpecPtr& targetSpec) const;
    bool isColor() const;

    ColorSpecPtr colorSpec;
    mutable std::shared_mutex transformMutex;
    mutable TransformKey transformKey;
    mutable ov::ColorTransformPtr cachedTransform;
};

/// A new resource without data: a texture when `textureFlag` is 1, of
/// `sizeMM` (width, height) and with `origin` as its texture origin.
ResourcePtr makeResource(int textureFlag, const RepresentationParameterType& type,
    std::pair<double, double> sizeMM = { 0.0, 0.0 }, const ImageOrigin& origin = {});

/// @name Over lists of resources (empty entries skipped; 0 for none)
/// @{
double maxResourceWidthMM(const std::vector<ResourcePtr>& resources);
double maxResourceHeightMM(const std::vector<ResourcePtr>& resources);
std::uint64_t maxResourceWidth(const std::vector<ResourcePtr>& resources, std::uint64_t level);
std::uint64_t maxResourceHeight(const std::vector<ResourcePtr>& resources, std::uint64_t level);
/// @}

} // namespace lumf::resource
