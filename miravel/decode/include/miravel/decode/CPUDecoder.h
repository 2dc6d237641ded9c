#pragma once

#include <lumf/decoding/CPUDecoderInterface.h>

#include <miravel/decode/DecoderBase.h>

#include <cstdint>
#include <cstring>
#include <string_view>
#include <unordered_map>

namespace MIRAVEL::decode {

using lumf::decoding::v1_9::detail::BrdfTable;
using lumf::decoding::v1_9::detail::CPUDecoderInterface;
using lumf::decoding::v1_9::detail::NamedParameters;
using lumf::decoding::v1_9::detail::StridedRange;

/// A lamp or camera of a measurement geometry: its id and the sample
/// rotation it belongs to, compared bitwise as the file stores them.
struct GeometryKey {
    std::int32_t id = 0;
    float rotation = 0.0f;

    friend bool operator==(const GeometryKey& a, const GeometryKey& b)
    {
        return a.id == b.id && std::memcmp(&a.rotation, &b.rotation, sizeof(float)) == 0;
    }
};

/// Hashes the key's 8 bytes.
struct GeometryKeyHash {
    std::size_t operator()(const GeometryKey& key) const
    {
        char bytes[8];
        std::memcpy(bytes, &key.id, 4);
        std::memcpy(bytes + 4, &key.rotation, 4);
        return std::hash<std::string_view>()(std::string_view(bytes, sizeof bytes));
    }
};

/// A direction of the tangent frame: (sin theta cos phi, sin theta sin phi,
/// cos theta), in radians.
struct DirectionAngles {
    float theta = 0.0f;
    float phi = 0.0f;
};

using GeometryMap = std::unordered_map<GeometryKey, DirectionAngles, GeometryKeyHash>;

/// The default implementation of the CPU decoder interface: every CPU
/// decoder supplies `evaluateBrdf`, and this class builds from it preview
/// images, images of a measurement geometry and BRDF tables; its load reads
/// the geometry tables of chunked-data representations and initialises the
/// `DecoderBase` part.
///
/// The image operations throw std::runtime_error "Stride of given range is
/// too small", before writing, for a values or filter stride below the
/// channel count or an alpha range with data and stride 0; exceptions of
/// `evaluateBrdf` pass through. They run on the calling thread, lock nothing
/// of their own, and several may run at once on a loaded decoder.
class CPUDecoder : public CPUDecoderInterface, public DecoderBase {
public:
    std::int64_t evaluateTransmission(
        float* values, const float* view, const float* uv, const float* record) const override;
    float* evaluateClearcoatReflection(float* values, const float* direction, float* reflected,
        const float* uv, const float* record) const override;
    bool evaluateAtMeasurementGeometry(
        float* values, float* alpha, const NamedParameters& parameters) const override;
    void evaluateParameterRecord(const float* uv, float* record) const override;
    std::uint64_t getParameterRecordSize() const override;
    void computePreviewImages(StridedRange values, StridedRange alpha, bool composite,
        const int* size, const float* sizeMM, const lumf::ImageOrigin& origin) const override;
    void computePreviewImage(StridedRange values, StridedRange alpha, StridedRange filter,
        const int* size, const float* sizeMM, const lumf::ImageOrigin& origin) const override;
    void getDefaultBrdfTableResolution(
        int& viewTheta, int& viewPhi, int& halfTheta, int& halfPhi, int& samples) const override;
    void generateBrdfTable(BrdfTable& table, std::mt19937& engine) const override;
    std::int64_t getWidthPixel() const override { return DecoderBase::getWidthPixel(); }
    std::int64_t getHeightPixel() const override { return DecoderBase::getHeightPixel(); }
    float getWidthMM() const override { return DecoderBase::getWidthMM(); }
    float getHeightMM() const override { return DecoderBase::getHeightMM(); }
    bool hasAlpha() const override { return false; }
    bool hasTransmission() const override { return false; }
    bool hasClearcoat() const override { return false; }
    ColorSpecPtr getTargetColorSpec() const override { return DecoderBase::getTargetColorSpec(); }
    lumf::ImageOrigin getTextureOrigin() const override { return DecoderBase::getTextureOrigin(); }
    bool supportsRepresentationItem() const override { return false; }
    /// Reads the geometry tables of a chunked-data node, logs "Creating CPU
    /// decoder for Lumf representation ..." and initialises the
    /// `DecoderBase` part from the node's sizes; its answer is the result.
    bool createFromRepresentationNode(lumf::LumfRepresentationNode* node,
        const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin,
        ov::ProgressListener* progress) override;
    bool createFromRepresentationItem(lumf::resource::LumfRepresentationItem* item,
        const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin,
        ov::ProgressListener* progress) override;

protected:
    CPUDecoder() = default;

    /// Lamp directions by (lamp id, rotation); camera directions by (camera
    /// id, rotation). Empty but for chunked-data representations.
    GeometryMap m_lightDirections;
    GeometryMap m_viewDirections;
};

/// The value stored under `name` (any letter case), 0 when absent.
double getNamedParameter(const NamedParameters& parameters, const std::string& name);
/// The same truncated toward zero.
int getNamedIntParameter(const NamedParameters& parameters, const std::string& name);
/// Writes `value` into `count` floats; returns the pointer past them.
float* fillFloats(float* destination, std::uint64_t count, float value);
/// out = v times the row-major 3 x 3 matrix m (a row vector): out_i =
/// v0 m[i] + v1 m[3 + i] + v2 m[6 + i].
void transformRowVector3(const float* m, const float* v, float* out);
/// The unit vector of the angles.
void directionFromAngles(const DirectionAngles& angles, float* direction);

} // namespace MIRAVEL::decode
