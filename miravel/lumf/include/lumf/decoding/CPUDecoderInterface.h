#pragma once

#include <lumf/ImageOrigin.h>
#include <lumf/decoding/DecoderValueTypes.h>

#include <boost/smart_ptr/shared_ptr.hpp>

#include <cstdint>
#include <random>

namespace ov {
class ProgressListener;
}

namespace lumf {
class LumfRepresentationNode;
namespace resource {
class ColorSpec;
class LumfRepresentationItem;
} // namespace resource
} // namespace lumf

namespace lumf::decoding::v1_9::detail {

/// A representation evaluated on the processor: BRDF values at a surface
/// position (uv in material tiles) for a light and a view direction (unit
/// vectors of the tangent frame, z along the normal, pointing away from the
/// surface), and what is built from them.
///
/// A factory makes a decoder empty; one load fills it (`createFrom...`);
/// afterwards it is only read, and the evaluations may run on several
/// threads at once. The decoder owns its data; the target colour
/// specification, whose channel count is the number of values every colour
/// output has, is shared with the caller. Errors of the file and colour
/// layers pass through the loads as exceptions; a representation a decoder
/// cannot read makes its load answer false after an error log.
class CPUDecoderInterface {
public:
    virtual ~CPUDecoderInterface() = default;

    /// Writes the channel-count values of the BRDF (and the alpha, when
    /// `alpha` is not null). `record`: a parameter record of
    /// `evaluateParameterRecord` for this uv, or null.
    virtual void evaluateBrdf(float* values, float* alpha, const float* light, const float* view,
        const float* uv, const float* record) const = 0;
    /// The transmission colour for the view direction; returns the number of
    /// values written.
    virtual std::int64_t evaluateTransmission(
        float* values, const float* view, const float* uv, const float* record) const = 0;
    /// The clear coat's reflectance for `direction` and its mirror direction
    /// in `reflected`; returns `reflected`.
    virtual float* evaluateClearcoatReflection(float* values, const float* direction,
        float* reflected, const float* uv, const float* record) const = 0;
    /// One image of the stored measurement geometry named by `parameters`
    /// ("CameraID", "LampID", "Rotation"); false, nothing written, when it
    /// is not stored.
    virtual bool evaluateAtMeasurementGeometry(
        float* values, float* alpha, const NamedParameters& parameters) const = 0;
    /// The per-texel record at uv, `getParameterRecordSize` bytes.
    virtual void evaluateParameterRecord(const float* uv, float* record) const = 0;
    virtual std::uint64_t getParameterRecordSize() const = 0;
    /// A preview, composited over a checkerboard when `composite` is set and
    /// the material has alpha or transmission.
    virtual void computePreviewImages(StridedRange values, StridedRange alpha, bool composite,
        const int* size, const float* sizeMM, const ImageOrigin& origin) const = 0;
    /// A view straight down on the patch under a point lamp at height 1;
    /// `filter` receives the transmission colour when it has data.
    virtual void computePreviewImage(StridedRange values, StridedRange alpha, StridedRange filter,
        const int* size, const float* sizeMM, const ImageOrigin& origin) const = 0;
    /// View theta and phi counts, half-vector theta and phi counts, samples.
    virtual void getDefaultBrdfTableResolution(
        int& viewTheta, int& viewPhi, int& halfTheta, int& halfPhi, int& samples) const = 0;
    virtual void generateBrdfTable(BrdfTable& table, std::mt19937& engine) const = 0;
    virtual std::int64_t getWidthPixel() const = 0;
    virtual std::int64_t getHeightPixel() const = 0;
    virtual float getWidthMM() const = 0;
    virtual float getHeightMM() const = 0;
    virtual bool hasAlpha() const = 0;
    virtual bool hasTransmission() const = 0;
    virtual bool hasClearcoat() const = 0;
    virtual boost::shared_ptr<const resource::ColorSpec> getTargetColorSpec() const = 0;
    virtual ImageOrigin getTextureOrigin() const = 0;
    /// False for a null node.
    virtual bool supportsRepresentationNode(const LumfRepresentationNode* node) const = 0;
    /// True exactly for the classes that load from an item.
    virtual bool supportsRepresentationItem() const = 0;
    virtual bool createFromRepresentationNode(LumfRepresentationNode* node,
        const boost::shared_ptr<const resource::ColorSpec>& targetSpec, const ImageOrigin& origin,
        ov::ProgressListener* progress)
        = 0;
    virtual bool createFromRepresentationItem(resource::LumfRepresentationItem* item,
        const boost::shared_ptr<const resource::ColorSpec>& targetSpec, const ImageOrigin& origin,
        ov::ProgressListener* progress)
        = 0;

protected:
    CPUDecoderInterface() = default;
    CPUDecoderInterface(const CPUDecoderInterface&) = default;
    CPUDecoderInterface& operator=(const CPUDecoderInterface&) = default;
};

} // namespace lumf::decoding::v1_9::detail
