#pragma once

#include <miravel/mview/GLSLMaterial.h>

#include <array>
#include <memory>
#include <vector>

namespace MIRAVEL::mview {

/// A clear, smooth dielectric such as glass: the environment reflected
/// with the Fresnel factor of its refractive index, blended over what lies
/// behind (which shows through unchanged by the rest). Transparent, so the
/// scene draws it in its transparent pass. Used under the scene's mutex or
/// by one thread.
class DielectricMaterial final : public GLSLMaterial {
public:
    /// Three indices of 1.4.
    DielectricMaterial();
    ~DielectricMaterial() override;
    static std::shared_ptr<DielectricMaterial> create();

    /// Refractive index per colour channel; the program takes the first
    /// three (see shaderIndices).
    std::vector<float> ior { 1.4f, 1.4f, 1.4f };
    /// The three indices "v_ior" gets: a short list repeats its last entry,
    /// an empty one gives 1.4.
    std::array<float, 3> shaderIndices() const;

    std::shared_ptr<Material> clone() const override;
    bool isTransparent() const override { return true; }
    /// The class block after the base block (DielectricMaterialBlock.cpp).
    void write(std::ostream& stream, utils::ProgressListener* progress) override;
    void read(std::istream& stream, utils::ProgressListener* progress, bool skipData,
        int options) override;
    /// Coverage 1 and a zero per entry of `ior`: the CPU sees no colour of
    /// its own.
    void evaluate(float* colorOut, float* alphaOut, const std::array<float, 3>& viewDirection,
        const std::array<float, 3>& lightDirection, const std::array<float, 2>& texCoord,
        int flags) const override;
    std::uint64_t getEvaluatedChannelCount() const override;

    /// The program's uniforms without the tweak colour, blending of the
    /// premultiplied reflection over the framebuffer, "v_ior".
    void activate(
        const SceneObject* object, Scene& scene, const Camera& camera, int& textureUnit) override;
    /// Blending off, then no program.
    void deactivate() override;

    std::string getFragmentShaderSource(const RenderSettings& settings, Scene* scene) override;
};

} // namespace MIRAVEL::mview
