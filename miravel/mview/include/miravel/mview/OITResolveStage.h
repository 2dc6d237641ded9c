#pragma once

#include <miravel/mview/GLSLShader.h>
#include <miravel/mview/GLSLShaderProgram.h>

#include <memory>
#include <string>

namespace MIRAVEL::mview {

class ScreenAlignedQuad;

/// The three inputs of the transparency resolve.
struct OITResolveTextures {
    /// Colour 0 of the opaque stage: the opaque scene with its background.
    unsigned int backgroundColor = 0;
    /// Colour 1 of the transparent stage: transmission of the background.
    unsigned int backgroundModulation = 0;
    /// Colour 0 of the transparent stage: accumulated colour and coverage.
    unsigned int accumulatedTransparency = 0;
};

/// The full-screen pass that composites the accumulated transparent layers
/// over the opaque stage: weighted blended order-independent transparency
/// with coloured transmission, or ordered coloured transparency (flag 8).
/// Flag bits: 1 self modulation, 2 single layer exactly, 4 correct
/// transparency over a plane, 8 ordered coloured transparency. The program
/// is built once per sample count and flags (every frame while the debug
/// file is on). One GL thread; throws std::runtime_error.
class OITResolveStage {
public:
    /// The debug copy of the fragment source, in the working folder.
    static constexpr const char* kDebugFileName = "shader_OITResolve.txt";

    OITResolveStage();
    ~OITResolveStage();
    OITResolveStage(const OITResolveStage&) = delete;
    OITResolveStage& operator=(const OITResolveStage&) = delete;

    /// On, or a change, makes the next activation rebuild the program.
    void setDebugShaderFiles(bool enabled);
    /// Prepares when needed, uses the program and binds the three inputs.
    void activate(const OITResolveTextures& textures, int samples, int flags);
    void drawQuad();
    void deactivate();
    /// Sets and compiles the sources for the sample count and flags.
    void prepareGL(int samples, int flags);
    void releaseGL();

    bool isPrepared() const { return m_prepared; }
    const std::string& getFragmentSource() const { return m_fragmentShader.getSource(); }
    GLSLShaderProgram& getProgram() { return m_program; }

private:
    std::unique_ptr<ScreenAlignedQuad> m_quad;
    GLSLShader m_vertexShader;
    GLSLShader m_fragmentShader;
    GLSLShaderProgram m_program;
    bool m_prepared = false;
    int m_preparedSamples = -1;
    bool m_debugShaderFiles = false;
    int m_preparedFlags = 2;
};

} // namespace MIRAVEL::mview
