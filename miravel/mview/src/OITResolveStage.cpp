/*
 * Blends the accumulated transparent layers over the opaque picture in one full-screen pass. A
 * frame calls activate(), drawQuad() and deactivate() in this order. activate() has the shader
 * program rebuilt when none is prepared or when the sample count or flags differ from the last
 * build, then binds the three input textures. With debug shader files switched on, the fragment
 * shader is read from a file if that exists; otherwise the generated text is written there, ready
 * for editing.
 */
#include <miravel/mview/GLError.h>
#include <miravel/mview/GeneratorSources.h>
#include <miravel/mview/OITResolveStage.h>
#include <miravel/mview/ScreenAlignedQuad.h>

#include <miravel/utils/Logger.h>
#include <miravel/utils/TemporaryFile.h>

#include <GL/glew.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace MIRAVEL::mview {

namespace {

const char* const kVertexText = R"(// Full-screen triangle of the resolve.
in vec3 in_vertex;
in vec3 in_texCoord;
out vec3 texCoord;
void main()
{
    gl_Position = vec4(in_vertex, 1.0);
    texCoord = in_texCoord;
}
)";

// The weighted branch mixes background and mean layer colour by the modulation B. With B = 0.25 in
// all channels, accumulated red 2 and weight 4, red becomes 0.25 * background + 0.75 * 0.5. B of 1
// or more everywhere means nothing transparent was in front, so the background passes unchanged.
// The ordered branch adds A.rgb as it is, without dividing by a weight.
const char* const kResolveText = R"(
// Composites the accumulated transparent layers over the opaque stage.
uniform SAMPLER2D BackgroundColor;
uniform SAMPLER2D BackgroundModulation;
uniform SAMPLER2D AccumulatedTransparency;

void main()
{
    vec2 uv = texCoord.xy;
    vec4 A = fetch(AccumulatedTransparency, uv);
    vec3 B = fetch(BackgroundModulation, uv).rgb;
    vec3 background = fetch(BackgroundColor, uv).rgb;
#ifdef ORDERED_COLORED_TRANSPARENCY
    vec3 L_t = B;
#ifdef OIT_RESOLVE_CORRECT_TRANSPARENCY_OVER_PLANE
    // Over a diffuse plane the light crosses the layer twice.
    L_t = L_t * L_t;
#endif
    FragColor = vec4(L_t * background + A.rgb, 1.0);
#else
    if (min3(B) >= 1.0) {
        FragColor = vec4(background, 1.0);
        return;
    }
    // Suppress overflow of the accumulation.
    if (isinf(A.a))
        A.a = max3(A.rgb);
    if (isinf(max3(A.rgb)))
        A = vec4(isinf(A.a) ? 1.0 : A.a);
#ifdef OIT_RESOLVE_SELF_MODULATION
    A.rgb = A.rgb * (0.5 + 0.5 * B / max(0.01, max3(B)));
#endif
    vec3 lambda = B;
#ifdef OIT_RESOLVE_SINGLE_LAYER_EXACTLY
    // Exact for one transmissive surface between viewer and background.
    vec3 oneMinusLambda = vec3(1.0 - (B.r + B.g + B.b) / 3.0);
#else
    vec3 oneMinusLambda = vec3(1.0) - B;
#endif
#ifdef OIT_RESOLVE_CORRECT_TRANSPARENCY_OVER_PLANE
    lambda = lambda * lambda;
#endif
    FragColor = vec4(lambda * background + oneMinusLambda * A.rgb / max(A.a, FLT_EPSILON), 1.0);
#endif
}
)";

// Widens byte by byte, which keeps ASCII text intact but does not decode UTF-8.
void logError(const std::string& text)
{
    MIRAVEL_LOG(MIRAVEL::utils::getGlobalLogger(), base::logging::Severity::error)
        << std::wstring(text.begin(), text.end());
}

} // namespace

OITResolveStage::OITResolveStage()
    : m_vertexShader(GL_VERTEX_SHADER)
    , m_fragmentShader(GL_FRAGMENT_SHADER)
{
}

OITResolveStage::~OITResolveStage()
{
    releaseGL();
}

void OITResolveStage::setDebugShaderFiles(bool enabled)
{
    // Every call with true forces a rebuild, so calling again with true is the way to pick up an
    // edited file. Switching off rebuilds once to return to the generated text; false while
    // already off keeps the program.
    if (enabled || enabled != m_debugShaderFiles)
        m_prepared = false;
    m_debugShaderFiles = enabled;
}

void OITResolveStage::activate(const OITResolveTextures& textures, int samples, int flags)
{
    // The program is specific to samples and flags because both are compiled in as defines.
    if (!m_prepared || samples != m_preparedSamples || flags != m_preparedFlags)
        prepareGL(samples, flags);
    if (!m_prepared)
        return;
    m_program.use();
    // This test must agree with the one for the MULTISAMPLING define in prepareGL(): 0 and
    // negative counts mean plain 2D textures in both places.
    const GLenum target = samples < 1 ? GL_TEXTURE_2D : GL_TEXTURE_2D_MULTISAMPLE;
    m_program.setTexture("BackgroundColor", target, GL_TEXTURE0, textures.backgroundColor, 0);
    m_program.setTexture(
        "BackgroundModulation", target, GL_TEXTURE1, textures.backgroundModulation, 0);
    m_program.setTexture(
        "AccumulatedTransparency", target, GL_TEXTURE2, textures.accumulatedTransparency, 0);
}

void OITResolveStage::drawQuad()
{
    if (!m_prepared)
        return;
    // The quad is made on the first draw and kept until releaseGL(). Errors left by earlier calls
    // are cleared first, so that they are not reported as failures of its creation.
    if (!m_quad) {
        clearGLError("OITResolveStage::drawQuad");
        m_quad = std::make_unique<ScreenAlignedQuad>();
        checkGLError("creating ScreenAlignedQuad");
    }
    m_quad->drawGL();
    checkGLError("drawing ScreenAlignedQuad");
}

void OITResolveStage::deactivate()
{
    m_program.unbind();
}

void OITResolveStage::prepareGL(int samples, int flags)
{
    // Cleared before the work starts, so an exception on the way leaves the stage unprepared and
    // the next activate() tries again.
    m_prepared = false;
    bool loaded = false;
    const std::filesystem::path debugFile = kDebugFileName;
    // A loaded file replaces the whole fragment source, including the version line and the
    // defines. Samples and flags then no longer shape the shader text, although a change of them
    // still triggers a reload.
    if (m_debugShaderFiles && std::filesystem::exists(debugFile)) {
        try {
            std::ifstream in(debugFile, std::ios::binary);
            in.exceptions(std::ios::badbit);
            std::ostringstream text;
            text << in.rdbuf();
            m_fragmentShader.setSource(text.str());
            loaded = true;
        } catch (const std::exception&) {
            logError(std::string("Could not load debug OIT resolve shader from ") + kDebugFileName);
        }
    }
    m_vertexShader.setSource(std::string("#version 330\n") + kVertexText);
    if (!loaded) {
        // GLSL wants the version line first, and the defines must precede the prelude and the
        // resolve text that test them. With samples = 4 and flags = 6 the source gets
        // MULTISAMPLING, a sample number of 4, and the single-layer and over-plane defines.
        std::string source = "#version 330\n";
        if (samples > 0)
            source += "#define MULTISAMPLING\n#define MULTISAMPLING_NUM_SAMPLES "
                + std::to_string(samples) + "\n";
        if (flags & 2)
            source += "#define OIT_RESOLVE_SINGLE_LAYER_EXACTLY\n";
        if (flags & 4)
            source += "#define OIT_RESOLVE_CORRECT_TRANSPARENCY_OVER_PLANE\n";
        if (flags & 1)
            source += "#define OIT_RESOLVE_SELF_MODULATION\n";
        // This bit selects the ordered branch of kResolveText, where bits 1 and 2 have no effect;
        // bit 4 works in both branches.
        if (flags & 8)
            source += "#define ORDERED_COLORED_TRANSPARENCY\n";
        source += "#define COMMON_NO_CUSTOM_VERTEX_INPUT\n";
        source += kCommonFragmentPrelude;
        source += kResolveText;
        m_fragmentShader.setSource(source);
        // Reached when there was no file or reading it threw. The text written has the current
        // samples and flags baked in, and the next preparation in debug mode loads it instead of
        // generating a new one.
        if (m_debugShaderFiles) {
            bool written = false;
            try {
                // Staged beside the target, so an editor never reads half a file.
                MIRAVEL::utils::TemporaryFileBeside staged(std::filesystem::absolute(debugFile));
                std::ofstream out(staged.path(), std::ios::binary | std::ios::trunc);
                out << source;
                // Closing flushes the buffer, so a late write error shows in the stream state
                // before the staged file is committed over the target.
                out.close();
                written = out && staged.commit();
            } catch (const std::exception&) {
                written = false;
            }
            if (written) {
                MIRAVEL_LOG(MIRAVEL::utils::getGlobalLogger(), base::logging::Severity::info)
                    << L"Wrote debug OIT resolve shader to " << kDebugFileName;
            } else {
                // A failed write costs only the debug copy: the shader already holds the generated
                // source and is compiled below.
                logError(std::string("Could not write OIT resolve shader to ") + kDebugFileName);
            }
        }
    }
    m_program.setVertexShader(&m_vertexShader);
    m_program.setFragmentShader(&m_fragmentShader);
    std::string log;
    m_vertexShader.compile(log);
    m_fragmentShader.compile(log);
    // These names must match the inputs declared in kVertexText.
    m_program.setAttributeNames({ "in_vertex", "in_texCoord" });
    checkGLError("OITResolveStage: prepareGL");
    m_preparedSamples = samples;
    m_preparedFlags = flags;
    m_prepared = true;
}

void OITResolveStage::releaseGL()
{
    // With the flag cleared, drawQuad() does nothing and the next activate() builds everything
    // anew.
    m_prepared = false;
    m_program.release();
    m_fragmentShader.release();
    m_vertexShader.release();
    m_quad.reset();
}

} // namespace MIRAVEL::mview
