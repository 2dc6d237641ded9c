#pragma once

#include <miravel/mview/GLSLMaterial.h>

#include <array>
#include <memory>

namespace MIRAVEL::mview {

/// A Lambertian material of one albedo, lit by the scene's point and
/// directional lights (flat normals from the surface's screen derivatives).
/// So far what the thumbnails need.
class DiffuseMaterial final : public GLSLMaterial {
public:
    static std::shared_ptr<DiffuseMaterial> create();

    void setAlbedo(float red, float green, float blue) { m_albedo = { red, green, blue }; }
    const std::array<float, 3>& getAlbedo() const { return m_albedo; }

    std::shared_ptr<Material> clone() const override;
    /// The class block after the base block (DiffuseMaterialBlock.cpp).
    void write(std::ostream& stream, utils::ProgressListener* progress) override;
    void read(std::istream& stream, utils::ProgressListener* progress, bool skipData,
        int options) override;
    /// Coverage 1; per channel lightDirection.z / pi times the albedo, zero
    /// for light from below.
    void evaluate(float* colorOut, float* alphaOut, const std::array<float, 3>& viewDirection,
        const std::array<float, 3>& lightDirection, const std::array<float, 2>& texCoord,
        int flags) const override;

    void activate(
        const SceneObject* object, Scene& scene, const Camera& camera, int& textureUnit) override;
    std::string getVertexShaderSource(const RenderSettings& settings, Scene* scene) override;
    std::string getFragmentShaderSource(const RenderSettings& settings, Scene* scene) override;

private:
    std::array<float, 3> m_albedo { 0.5f, 0.5f, 0.5f };
};

} // namespace MIRAVEL::mview
