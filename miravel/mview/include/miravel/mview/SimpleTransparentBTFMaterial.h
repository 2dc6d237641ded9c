#pragma once

#include <miravel/mview/LegacyMaterial.h>

#include <memory>
#include <vector>

namespace MIRAVEL::mview {

/// A legacy material under a simple clear layer, drawn as transparent: the
/// environment seen through the layer (blurred and attenuated by its
/// thickness) and reflected by it with the Fresnel factor of its index are
/// added to the decoder's colour.
class SimpleTransparentBTFMaterial final : public LegacyMaterial {
public:
    ~SimpleTransparentBTFMaterial() override;

    /// Attenuation per colour channel ("trans_att"; other than three
    /// entries gives 0.3 each).
    std::vector<float> transAttenuation { 0.0f, 0.0f, 0.0f };
    float transThickness = 1.0f;
    float transIor = 1.4f;
    float transBlurSigma = 1.0f;
    float transReflectionScale = 1.0f;

    /// The attenuation the program gets.
    std::array<float, 3> shaderAttenuation() const;

    /// Shares the decoder, the source and its temporary copy.
    std::shared_ptr<Material> clone() const override;
    bool isTransparent() const override { return true; }
    /// The legacy block, then version 2 and the layer's values.
    void write(std::ostream& stream, utils::ProgressListener* progress) override;
    void read(std::istream& stream, utils::ProgressListener* progress, bool skipData,
        int options) override;
    /// The legacy pre-preparation, then the scene's Gaussian prefiltered
    /// environment map is asked for.
    void prePrepareGL(const RenderSettings& settings, Scene& scene) override;
    /// The legacy uniforms, the layer's and "trans_env_gauss" when the
    /// scene's Gaussian map exists.
    void activate(
        const SceneObject* object, Scene& scene, const Camera& camera, int& textureUnit) override;

    std::string getFragmentShaderSource(const RenderSettings& settings, Scene* scene) override;
};

} // namespace MIRAVEL::mview
