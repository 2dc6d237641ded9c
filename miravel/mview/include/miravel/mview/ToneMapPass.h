#pragma once

#include <miravel/mview/GLSLShader.h>
#include <miravel/mview/GLSLShaderProgram.h>
#include <miravel/mview/GLTexture.h>
#include <miravel/mview/Matrix3.h>
#include <miravel/mview/ToneMappingParameters.h>

#include <ov/image/Image.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

struct KVLUTObjectCell;

namespace MIRAVEL::mview {

class ScreenAlignedQuad;

/// The last colour step of a frame: resolves the samples of the HDR stage
/// texture, converts render space through the colour matrices and applies
/// the display mapping of the parameters' mode (linear, gamma, tone curve,
/// photoreceptor, ICC profile, encoded output, display model), with
/// blinking gamut and angle warnings. Programs and tables are built lazily
/// on the GL thread and rebuilt only when what they depend on changes.
/// Constructed without a context; destroyed (or `releaseGL`) while its
/// context is current. Throws std::runtime_error from GL steps.
class ToneMapPass {
public:
    /// Milliseconds of the wall clock; the blink phase reads it.
    using Clock = std::function<std::int64_t()>;

    ToneMapPass();
    ~ToneMapPass();
    ToneMapPass(const ToneMapPass&) = delete;
    ToneMapPass& operator=(const ToneMapPass&) = delete;

    /// Marks the program and the tables for rebuilding where the new
    /// parameters change what they depend on, then copies them.
    void setParameters(const ToneMappingParameters& parameters);
    const ToneMappingParameters& getParameters() const { return m_parameters; }

    /// Prepares the tables and the program when needed and sets up the
    /// program for the stage texture (`samples` <= 0: single-sampled);
    /// leaves it in use. `frameMatrix`: the render settings' colour matrix.
    void render(unsigned int stageTexture, int samples, const Matrix3f& frameMatrix,
        bool gamutWarningsEnabled);
    /// Draws the full-screen triangle (made on first use).
    void drawQuad();
    /// Unbinds the program.
    void finish();
    /// Frees every GL object and marks everything for rebuilding.
    void releaseGL();

    /// Mode 6: builds the five display-model textures; false without a
    /// model or when an image cannot be allocated.
    bool uploadLookupTables();
    /// Mode 6: the display-model uniforms and textures.
    void setProfileUniforms();

    /// Replaces the wall clock (tests).
    void setClock(Clock clock) { m_clock = std::move(clock); }

    bool isProgramDirty() const { return m_programDirty; }
    bool areTablesDirty() const { return m_tablesDirty; }
    const std::string& getFragmentSource() const { return m_fragmentShader.getSource(); }
    GLSLShaderProgram& getProgram() { return m_program; }
    float getToneCurveMaximum() const { return m_toneCurveMaximum; }
    const ov::Image<Imath::half>& getToneCurveImage() const { return m_toneCurveImage; }
    unsigned int getProfileKind() const { return m_profileKind; }

private:
    void prepare();
    void buildProgram(int samples);
    void setUniforms(unsigned int stageTexture, unsigned int target, const Matrix3f& frameMatrix,
        bool gamutWarningsEnabled);
    std::string displayModelDefines() const;

    ToneMappingParameters m_parameters;
    bool m_programDirty = true;
    bool m_tablesDirty = true;
    int m_builtSamples = 0;
    GLSLShader m_vertexShader;
    GLSLShader m_fragmentShader;
    GLSLShaderProgram m_program;
    float m_toneCurveMaximum = 0.0f;
    ov::Image<Imath::half> m_toneCurveImage;
    GLTexture m_toneCurveTexture;
    /// Display RGB to XYZ, for row vectors.
    Matrix3f m_displayRgbToXyz;
    GLTexture m_profileLUTTexture;
    unsigned int m_profileKind = 0;
    std::array<float, 16> m_profileMatrix { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0 };
    std::array<float, 3> m_pcsGamma { 1, 1, 1 };
    KVLUTObjectCell* m_lutObject = nullptr;
    GLTexture m_profileLUTsTexture;
    GLTexture m_gammaParametersTexture;
    GLTexture m_homogeneityTexture;
    GLTexture m_homogeneityMaximumTexture;
    GLTexture m_profileMatrixTexture;
    std::unique_ptr<ScreenAlignedQuad> m_quad;
    Clock m_clock;
};

} // namespace MIRAVEL::mview
