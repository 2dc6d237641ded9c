/*
 * Brings the rendered stage to the screen through the chosen tone mapping mode, and rebuilds
 * lookup textures and shader program no more often than the parameters demand. Setting parameters
 * merely compares them with the old ones and raises two dirty flags; the GL work waits for render,
 * which refreshes tables, then the program, then the uniforms. After render the program stays
 * bound, so the quad is drawn next and finish unbinds it. Releasing the GL objects raises both
 * flags again, and the next render starts afresh.
 */
#include "ToneMapShaders.h"

#include <miravel/mview/DisplayModel.h>
#include <miravel/mview/GLError.h>
#include <miravel/mview/ProfileLUT.h>
#include <miravel/mview/ScreenAlignedQuad.h>
#include <miravel/mview/ToneCurve.h>
#include <miravel/mview/ToneMapPass.h>

#include <lumf/resource/TrichromaticSpace.h>

#include <GL/glew.h>

#include <chrono>
#include <exception>

namespace MIRAVEL::mview {

namespace {

// The colour space keeps its matrix for column vectors; the pass
// multiplies row vectors.
Matrix3f sRGBD65ForRowVectors()
{
    const auto& space = lumf::resource::TrichromaticSpace::sRGB_D65();
    Matrix3f matrix {};
    // Row and column are swapped on reading, so matrix[1] (row 0, column 1) takes rgbToXyz(1, 0).
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            matrix[3 * row + column] = space.rgbToXyz(column, row);
    return matrix;
}

std::int64_t wallClockMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch())
        .count();
}

/// Mode 1 with a gamma of 2: the program takes the square root, which
/// equals the power 1 / 2 up to rounding and costs a fraction of it.
bool takesSquareRoot(const ToneMappingParameters& parameters)
{
    // Tests the same reciprocal that setUniforms uploads as tonemap_gamma: a gamma of 2 gives
    // exactly 0.5, one of 2.2 keeps the general power.
    return parameters.mode == 1 && 1.0f / parameters.gamma == 0.5f;
}

// setParameters compares this pointer and the key, not the bytes behind it. A profile changed in
// place is noticed only if its key changes too.
const std::uint8_t* profileBytes(const ToneMappingParameters& parameters)
{
    return parameters.displayProfile ? parameters.displayProfile->data() : nullptr;
}

} // namespace

ToneMapPass::ToneMapPass()
    : m_vertexShader(GL_VERTEX_SHADER)
    , m_fragmentShader(GL_FRAGMENT_SHADER)
    , m_displayRgbToXyz(sRGBD65ForRowVectors())
    , m_clock(wallClockMilliseconds)
{
    // The curve image is made once and kept in memory; prepare uploads it whenever mode 2 needs
    // its texture.
    m_toneCurveMaximum = buildBuiltInToneCurveLUT(m_toneCurveImage);
}

ToneMapPass::~ToneMapPass()
{
    releaseGL();
    // releaseGL leaves this object alone, so it has to be released separately.
    releaseProfileLUTObject(m_lutObject);
}

void ToneMapPass::setParameters(const ToneMappingParameters& p)
{
    const ToneMappingParameters& o = m_parameters;
    const bool modeChanged = p.mode != o.mode;
    // A new profile matters in mode 4 alone. One that arrives during another mode is picked up
    // later, because entering mode 4 counts as a mode change.
    const bool profileChanged = p.mode == 4
        && (profileBytes(p) != profileBytes(o) || p.displayProfileKey != o.displayProfileKey);
    const bool modelChanged = p.mode == 6 && p.displayCharacterization != o.displayCharacterization;
    // The old flag is kept in the condition, so a second call before the next frame cannot cancel
    // a rebuild that the first one asked for. Scale, white balance and the curve constants are
    // missing here because they travel as uniforms.
    m_programDirty = m_programDirty || modeChanged || profileChanged || modelChanged
        || (p.mode == 1 && takesSquareRoot(p) != takesSquareRoot(o))
        || (p.mode == 6
            && (p.characterizationFlagA != o.characterizationFlagA
                || p.characterizationFlagB != o.characterizationFlagB))
        || p.gamutVerification != o.gamutVerification || p.angleVerification != o.angleVerification;
    m_tablesDirty = m_tablesDirty || modeChanged || profileChanged || modelChanged
        || (p.mode == 4 && p.hsvToneMapParameters != o.hsvToneMapParameters);
    // Must come last: o refers to m_parameters, and after this assignment the comparisons above
    // would find no difference.
    m_parameters = p;
}

void ToneMapPass::render(
    unsigned int stageTexture, int samples, const Matrix3f& frameMatrix, bool gamutWarningsEnabled)
{
    // Tables go first, since prepare sets the profile kind and, in mode 6, the program flag that
    // the next step reads.
    if (m_tablesDirty)
        prepare();
    // The sample count is written into the fragment source, so another count needs another
    // program.
    if (m_programDirty || samples != m_builtSamples) {
        buildProgram(samples);
        m_programDirty = false;
        m_builtSamples = samples;
    }
    // The limit matches toneMapFragmentSource, which declares a plain sampler2D for fewer than one
    // sample and a multisample sampler from one on.
    setUniforms(stageTexture, samples <= 0 ? GL_TEXTURE_2D : GL_TEXTURE_2D_MULTISAMPLE, frameMatrix,
        gamutWarningsEnabled);
}

void ToneMapPass::prepare()
{
    m_toneCurveTexture.release();
    m_profileLUTsTexture.release();
    m_homogeneityTexture.release();
    m_homogeneityMaximumTexture.release();

    switch (m_parameters.mode) {
    case 2:
        m_toneCurveTexture.setImageHalf(GL_TEXTURE_1D, m_toneCurveImage, true);
        break;
    case 4: {
        // The profile code fills this local image through lut.image, so it has to live until the
        // upload below.
        ov::Image<Imath::half> table;
        ProfileLUT lut;
        lut.image = &table;
        lut.kind = m_profileKind;
        const auto& profile = m_parameters.displayProfile;
        matrixAndLUTFromProfile(profileBytes(m_parameters),
            profile ? m_parameters.displayProfileKey : 0, lut, m_lutObject, 1,
            m_parameters.hsvToneMapParameters);
        m_profileMatrix = lut.matrix;
        m_profileKind = lut.kind;
        m_pcsGamma = lut.pcsGamma;
        m_profileLUTTexture.setMagFilter(GL_LINEAR);
        m_profileLUTTexture.setMinFilter(GL_LINEAR);
        m_profileLUTTexture.setImageHalf(
            m_profileKind != 0 ? GL_TEXTURE_3D : GL_TEXTURE_1D, table, true);
        break;
    }
    case 6:
        // Without a model the tables stay dirty: the next frame tries again.
        if (!uploadLookupTables())
            return;
        // buildProgram writes displayModelDefines into the source, so fresh tables call for a
        // fresh program even if no parameter that shapes the source has changed.
        m_programDirty = true;
        break;
    default:
        break;
    }
    // An exception above skips this line as well, and the next render then repeats the
    // preparation.
    m_tablesDirty = false;
}

void ToneMapPass::buildProgram(int samples)
{
    ToneMapProgramOptions options;
    options.mode = m_parameters.mode;
    options.samples = samples;
    options.gamutVerification = m_parameters.gamutVerification;
    options.angleVerification = m_parameters.angleVerification;
    options.squareRootGamma = takesSquareRoot(m_parameters);
    options.profileKind = m_profileKind;
    if (m_parameters.mode == 6)
        options.displayModelDefines = displayModelDefines();

    m_vertexShader.setSource(toneMapVertexSource(options));
    m_fragmentShader.setSource(toneMapFragmentSource(options));
    m_program.setVertexShader(&m_vertexShader);
    m_program.setFragmentShader(&m_fragmentShader);
    std::string log;
    m_vertexShader.compile(log);
    m_fragmentShader.compile(log);
    // These names have to match the two inputs that toneMapVertexSource declares.
    m_program.setAttributeNames({ "in_vertex", "in_texCoord" });
}

void ToneMapPass::setUniforms(unsigned int stageTexture, unsigned int target,
    const Matrix3f& frameMatrix, bool gamutWarningsEnabled)
{
    try {
        // GL keeps an error until it is read, so an older one would otherwise be reported by the
        // first check below.
        clearGLError("ToneMapPass::setUniforms");
        glActiveTexture(GL_TEXTURE0);
        checkGLError("activate texture 0");
        m_program.use();
        checkGLError("enable program");

        // Colours are row vectors, so the factors apply from left to right: frame matrix, white
        // balance, then XYZ to display RGB. Modes 4, 5 and 6 leave out the last step because their
        // shaders go on from XYZ.
        Matrix3f T = multiply(frameMatrix, m_parameters.whiteBalance);
        const int mode = m_parameters.mode;
        if (mode != 4 && mode != 5 && mode != 6)
            T = multiply(T, inverse(m_displayRgbToXyz));
        m_program.setUniformMatrix3f(
            m_program.getUniformLocation("tonemap_matrix"), T.data(), true);
        const int screen[2] = { m_parameters.screenWidth, m_parameters.screenHeight };
        m_program.setUniform2i(m_program.getUniformLocation("screen_size"), screen);
        m_program.setUniform1f(m_program.getUniformLocation("tonemap_scale"), m_parameters.scale);
        m_program.setTexture("image", target, GL_TEXTURE0, stageTexture, 0);
        // Multisample textures have no filter state, and setting one would raise a GL error. The
        // calls act on the texture that setTexture has just bound.
        if (target == GL_TEXTURE_2D) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            checkGLError("Cannot set render texture mag filter");
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            checkGLError("Cannot set render texture mag filter");
        }

        if (m_parameters.gamutVerification || m_parameters.angleVerification) {
            // A period of zero or less becomes 1 ms, which keeps the division below defined.
            const std::int64_t period
                = m_parameters.warningBlinkPeriod > 0 ? m_parameters.warningBlinkPeriod : 1;
            // Four phases make one blink cycle. With a period of 250 and a clock of 1600 the phase
            // is 6 % 4 = 2: oogColor is red and ooaColor black. The gamut colour shows red then
            // white in phases 2 and 3, the angle colour green in 1 and white in 3; black phases
            // get weight 0 in the shader and leave the picture as it is.
            const std::int64_t phase = (m_clock() / period) % 4;
            const float oog[3]
                = { phase > 1 ? 1.0f : 0.0f, phase == 3 ? 1.0f : 0.0f, phase == 3 ? 1.0f : 0.0f };
            const float ooa[3] = { phase == 3 ? 1.0f : 0.0f, phase == 1 || phase == 3 ? 1.0f : 0.0f,
                phase == 3 ? 1.0f : 0.0f };
            m_program.setUniform3f(m_program.getUniformLocation("oogColor"), oog);
            m_program.setUniform3f(m_program.getUniformLocation("ooaColor"), ooa);
            m_program.setUniform1i(
                m_program.getUniformLocation("gamutWarningsEnabled"), gamutWarningsEnabled ? 1 : 0);
        }

        switch (mode) {
        case 1:
            m_program.setUniform1f(
                m_program.getUniformLocation("tonemap_gamma"), 1.0f / m_parameters.gamma);
            break;
        case 2:
            // Replaces the plain scale set above for all modes, so it has to stay after that call.
            m_program.setUniform1f(m_program.getUniformLocation("tonemap_scale"),
                m_parameters.scale / m_toneCurveMaximum * 5.0f);
            m_program.setTexture(
                "tonemap_LUT", GL_TEXTURE_1D, GL_TEXTURE1, m_toneCurveTexture.getId(), 0);
            break;
        case 3:
            m_program.setUniform1f(m_program.getUniformLocation("tonemap_M"), m_parameters.curveM);
            m_program.setUniform1f(m_program.getUniformLocation("tonemap_C"), m_parameters.curveC);
            break;
        case 4:
            m_program.setUniformMatrix4f(
                m_program.getUniformLocation("profile_matrix"), m_profileMatrix.data(), false);
            if (m_profileKind != 0) {
                m_program.setUniform3f(
                    m_program.getUniformLocation("pcs_gamma"), m_pcsGamma.data());
                m_program.setTexture(
                    "profile_LUT", GL_TEXTURE_3D, GL_TEXTURE1, m_profileLUTTexture.getId(), 0);
            } else {
                m_program.setTexture(
                    "profile_LUT", GL_TEXTURE_1D, GL_TEXTURE1, m_profileLUTTexture.getId(), 0);
            }
            break;
        case 6:
            setProfileUniforms();
            break;
        default:
            break;
        }
        // One check covers the uniform calls since the previous one, because GL holds on to the
        // error.
        checkGLError("setting shader uniforms");
    } catch (const std::exception&) {
        // After a failure the caller may not reach finish, and the program would stay current for
        // whatever is drawn next.
        m_program.unbind();
        throw;
    }
}

void ToneMapPass::drawQuad()
{
    // The quad is made at the first draw, and again at the first draw after releaseGL has dropped
    // it.
    if (!m_quad) {
        clearGLError("ToneMapPass::drawQuad");
        m_quad = std::make_unique<ScreenAlignedQuad>();
        checkGLError("creating ScreenAlignedQuad");
    }
    m_quad->drawGL();
    checkGLError("drawing ScreenAlignedQuad");
}

void ToneMapPass::finish()
{
    m_program.unbind();
}

void ToneMapPass::releaseGL()
{
    m_program.release();
    m_vertexShader.release();
    m_fragmentShader.release();
    m_toneCurveTexture.releaseGL();
    m_profileLUTTexture.releaseGL();
    m_profileLUTsTexture.releaseGL();
    m_gammaParametersTexture.releaseGL();
    m_homogeneityTexture.releaseGL();
    m_homogeneityMaximumTexture.releaseGL();
    m_profileMatrixTexture.releaseGL();
    m_quad.reset();
    // With this flag set, render rebuilds even though m_builtSamples still holds the old count.
    m_programDirty = true;
    m_tablesDirty = true;
}

} // namespace MIRAVEL::mview
