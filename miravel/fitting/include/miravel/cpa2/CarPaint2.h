#pragma once

#include <miravel/brdf/CoatingLayer.h>
#include <miravel/cpa2/FlakeBtf.h>
#include <miravel/utils/Texture.h>

#include <lumf/ImageOrigin.h>
#include <lumf/ModelVariants.h>
#include <lumf/resource/ColorSpec.h>
#include <ov/color/ColorFwd.h>

#include <cstdint>
#include <memory>

// The second car-paint generation: a colour table over (theta-half,
// theta-difference) times one to five Cook-Torrance or GGX lobes plus a
// diffuse term, under an optional clear coat, with a flake BTF; read from
// the nodes of a material file or from a representation item.

namespace lumf {
class LumfBaseNode;
class LumfRepresentationNode;
} // namespace lumf

namespace MIRAVEL::cpa2 {

/// The binder BRDF. A plain record.
struct CarPaintBRDF {
    static constexpr int maxLobes = 5;
    struct Lobe {
        float weight = 0.0f;
        float roughness = 0.0f;
        float f0 = 0.0f;
    };
    /// x along theta-half, y along theta-difference, both over [0, pi/2].
    using ColorTable = utils::Texture<float>;

    /// 0 Cook-Torrance, 1 GGX.
    std::int32_t model = 0;
    /// "Schlick1994Normalized" divides the Fresnel term by F0; unset: none.
    decode::FresnelVariant fresnelVariant;
    std::int32_t lobeCount = 0;
    float diffuse = 0.0f;
    Lobe lobes[maxLobes] {};
    ColorTable colorTable;
    lumf::resource::ColorSpecPtr colorSpec;
};

/// What a car-paint-2 decoder owns. Not copyable (the coating layer holds a
/// mutex).
struct CarPaint2Data {
    CarPaintBRDF brdf;
    /// Reset when the representation has no clear coat.
    brdf::CoatingLayer coatingLayer;
    FlakeBtf flakes;
};

/// The settings every car-paint-2 decoder carries, and the loaders that fill
/// them with a `CarPaint2Data`.
///
/// Ownership: the transforms are shared with the colour layer. Thread
/// safety: filled once by one thread, then only read. Exceptions: the
/// loaders throw lumf::MaterialFileErrorOf<std::runtime_error> with the
/// texts of the representation's checks, and pass on the failures of the
/// flake readers, the coating layer and the colour layer.
class CarPaintBase {
public:
    virtual ~CarPaintBase();

    /// A non-null node of representation class CarPaint2 (asking the parent
    /// when it has none) whose features need format 1.1.0 or later.
    static bool canLoad(const lumf::LumfRepresentationNode* node);

    /// Reads a CarPaint2 representation node. `textureFlags`, `textureOrigin`
    /// and `targetSpec` go to the coating layer's texture preparation;
    /// `progress` may be null. The int is not read.
    void loadRepresentation(lumf::LumfRepresentationNode* node, int unused, CarPaint2Data& data,
        const lumf::resource::ColorSpecPtr& targetSpec, int textureFlags,
        const lumf::ImageOrigin& textureOrigin, utils::ProgressListener* progress);
    /// The same from a representation item tree.
    void loadRepresentationItem(const std::shared_ptr<lumf::resource::LumfRepresentationItem>& item,
        int unused, CarPaint2Data& data, const lumf::resource::ColorSpecPtr& targetSpec,
        int textureFlags, const lumf::ImageOrigin& textureOrigin,
        utils::ProgressListener* progress);

    /// The flake theta step, (pi/2) / NumThetaF; 1 without flakes.
    float lightSigma = 1.0f;
    float brdfScale = 1.0f;
    float flakeScale = 1.0f;
    float clearCoatScale = 1.0f;
    float flakeBoost = 0.0f;
    float hueRotation = 0.0f;
    /// Carried for the decoders; no meaning here.
    std::int32_t reserved = 0;
    /// From the colour table's colour spec into the target spec.
    ov::ColorTransformPtr colorTableTransform;
    /// From the flakes' colour spec into the target spec.
    ov::ColorTransformPtr flakeTransform;

private:
    void setColorTableTransform(
        const lumf::resource::ColorSpecPtr& tableSpec, const lumf::resource::ColorSpecPtr& target);
    /// `flakeTransform` and `lightSigma` after the flakes were read (or
    /// made empty when `read` is false).
    void finishFlakes(FlakeBtf& flakes, bool read, const lumf::resource::ColorSpecPtr& targetSpec);
};

/// The lobes' value for view `a` and light `b` (unit vectors, z along the
/// normal), the diffuse term kd/pi · b.z included.
float evaluateCookTorranceLobes(const CarPaintBRDF& brdf, const float* a, const float* b);
float evaluateGgxLobes(const CarPaintBRDF& brdf, const float* a, const float* b);

/// The BRDF value per channel of `table` into `out`: the lobes times the
/// table sampled at (theta-half, theta-difference), times `scale` and, with
/// a transmission model and `ior` > 1, the coat's transmission of the pair.
/// Throws std::runtime_error "Invalid model" for a model code other than 0
/// and 1.
void evaluateBrdf(float* out, float scale, const CarPaintBRDF& brdf,
    const std::shared_ptr<brdf::ClearCoatTransmissionModel>& transmission, float ior,
    const float* normal, const CarPaintBRDF::ColorTable& table, const float* a, const float* b);

} // namespace MIRAVEL::cpa2
