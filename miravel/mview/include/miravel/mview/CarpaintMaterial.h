#pragma once

#include <miravel/mview/GLTexture.h>
#include <miravel/mview/LegacyMaterial.h>

#include <miravel/utils/Texture.h>

#include <memory>

namespace MIRAVEL::mview {

/// A legacy car-paint material with a table of the spherical-harmonic
/// coefficients of its BRDF for environment lighting: x the view elevation
/// (10 steps up to the horizon), y the coefficient, one channel per colour
/// channel of the paint. The table is computed for the settings' SH levels
/// at preparation, again only when they change, and stays in host memory.
class CarpaintMaterial : public LegacyMaterial {
public:
    /// Number of view elevations of the table.
    static constexpr int kViewElevations = 10;

    CarpaintMaterial();
    ~CarpaintMaterial() override;

    /// The legacy loading; the car-paint decoder comes prepared.
    void load(const std::wstring& path) override;
    /// Shares the decoder, the source and its temporary copy; copies the
    /// table (its texture without GL name).
    std::shared_ptr<Material> clone() const override;
    /// With bit 0 of `flags` and a car-paint decoder, the paint's BRDF
    /// without flakes (one value per paint channel, coverage 1); otherwise
    /// the legacy evaluation.
    void evaluate(float* colorOut, float* alphaOut, const std::array<float, 3>& viewDirection,
        const std::array<float, 3>& lightDirection, const std::array<float, 2>& texCoord,
        int flags) const override;

    /// Computes the table for `levels` bands (none for 0) unless it already
    /// is for them; true when it computed.
    bool updateSHTable(int levels);
    const utils::Texture<float>& getSHTable() const { return m_shTable; }
    int getSHTableLevels() const { return m_shTableLevels; }
    const GLTexture& getSHTableTexture() const { return m_shTableTexture; }

    /// The table for the settings' SH levels, uploaded when it has no GL
    /// name, then the legacy preparation.
    void prepareGL(const RenderSettings& settings, Scene& scene) override;
    /// The decoder's uniform values, the legacy activation, then the table
    /// under "brdf_SH_coeffs" when the program uses SH lighting. Throws
    /// std::runtime_error "No carpaint decoder in carpaint material class"
    /// for a decoder of another kind.
    void activate(
        const SceneObject* object, Scene& scene, const Camera& camera, int& textureUnit) override;
    /// The legacy release, and the table's GL name.
    void unprepareGL() override;

    /// NUM_LOBES, AREA_FORESHORTENING and NUM_SH_THETAS of the paint, then
    /// the legacy program; throws as activate without a car-paint decoder.
    std::string getFragmentShaderSource(const RenderSettings& settings, Scene* scene) override;

private:
    utils::Texture<float> m_shTable;
    GLTexture m_shTableTexture;
    int m_shTableLevels = -1;
};

} // namespace MIRAVEL::mview
