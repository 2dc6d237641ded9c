/*
 * Assembles GLSL source from the render settings, the scene's lights and a material, and keeps the
 * resulting program together with its shadow variants. buildProgram() is the driver: it asks
 * needsRebuild() whether the state recorded by the last build still holds, regenerates stage
 * sources as needed, links, and then records the new state. Stage bodies come from source hooks
 * such as getFragmentShaderSource(). getProgram() puts shadow programs together from the same
 * shader objects and looks at the stages of the main program, so it belongs after buildProgram().
 */
#include <miravel/mview/GLSLBase.h>
#include <miravel/mview/GeneratorSources.h>
#include <miravel/mview/Material.h>
#include <miravel/mview/SymbolicMatrix.h>

#include "GlobalLog.h"

#include <miravel/utils/Logger.h>
#include <miravel/utils/PseudoSpectralMatrices.h>
#include <miravel/utils/TemporaryFile.h>

#include <GL/glew.h>

#include <ov/base/PathText.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <locale>
#include <sstream>

namespace MIRAVEL::mview {

namespace {

using detail::log;

std::wstring widen(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

// Indexed by light type in the order of the light counts: point, spot, surfel, quad, directional.
const char* const kShadowArrayNames[5] = { "i_ptlight_shadow", "i_splight_shadow",
    "i_srflight_shadow", "i_quadlight_shadow", "i_dirlight_shadow" };

} // namespace

// Reads the leading number of a GLSL version string: "4.60 build 1" gives 4.6. Null or text that
// does not start with a number gives 0, which buildProgram() treats as older than every feature it
// tests for.
double shadingLanguageVersion(const char* text)
{
    if (!text)
        return 0.0;
    const char* position = text;
    bool plus = false;
    while (*position) {
        if (std::isspace(static_cast<unsigned char>(*position)))
            ++position;
        else if (*position == '+' && !plus) {
            plus = true;
            ++position;
        } else
            break;
    }
    std::istringstream in(position);
    // The classic locale takes the point as decimal separator; a locale with a decimal comma would
    // stop at 4.
    in.imbue(std::locale::classic());
    double version = 0.0;
    if (!(in >> version))
        return 0.0;
    return version;
}

GLSLBase::GLSLBase()
{
    m_program.setAttributeNames({ "in_vertex", "in_normal", "in_tangent", "in_texCoord" });
    m_program.setVertexShader(&m_vertexShader);
    m_program.setFragmentShader(&m_fragmentShader);
}

GLSLBase::~GLSLBase() = default;

// The default hooks return empty text, which buildProgram() takes as no extra defines, no geometry
// stage and no shadow fragment shader.
std::string GLSLBase::getShaderDefines(const RenderSettings&, Scene*)
{
    return {};
}
std::string GLSLBase::getGeometryShaderSource(const RenderSettings&, Scene*)
{
    return {};
}
std::string GLSLBase::getShadowFragmentShaderSource(const RenderSettings&, Scene*)
{
    return {};
}

void GLSLBase::unbind()
{
    m_program.unbind();
}

void GLSLBase::releaseGL()
{
    m_program.release();
    for (GLSLShader* shader : { &m_vertexShader, &m_fragmentShader, &m_shadowFragmentShader,
             &m_tessControlShader, &m_pointShadowTessControlShader, &m_tessEvaluationShader,
             &m_shadowTessEvaluationShader, &m_geometryShader })
        shader->release();
    m_variants.clear();
}

// Programs are created on first request and reused until releaseGL() drops them. Tessellation
// stages are attached only if the main program has them; key 0, the point light shadow pass, gets
// its own control and evaluation shaders, while other keys share those of the main program. The
// program is returned without being linked here.
GLSLShaderProgram& GLSLBase::getProgram(int key)
{
    std::unique_ptr<GLSLShaderProgram>& variant = m_variants[key];
    if (variant)
        return *variant;
    variant = std::make_unique<GLSLShaderProgram>();
    variant->setVertexShader(&m_vertexShader);
    if (m_program.getTessControlShader())
        variant->setTessControlShader(
            key == 0 ? &m_pointShadowTessControlShader : m_program.getTessControlShader());
    if (m_program.getTessEvaluationShader())
        variant->setTessEvaluationShader(
            key == 0 ? &m_shadowTessEvaluationShader : m_program.getTessEvaluationShader());
    // Without a shadow fragment source the variant has no fragment stage, which GL accepts for a
    // pass that writes depth only.
    if (!m_shadowFragmentShader.getSource().empty())
        variant->setFragmentShader(&m_shadowFragmentShader);
    return *variant;
}

// counts must already have gone through the ambient adjustment in buildProgram(), because
// m_lastLightCounts is stored that way. A null scene skips every scene check and compares settings
// and counts alone.
bool GLSLBase::needsRebuild(
    const RenderSettings& settings, const Scene::LightCounts& counts, Scene* scene) const
{
    if (scene
        && (scene->needsTransparencyPass() != m_lastNeedsTransparency
            || scene->usesOrderedColoredTransparency() != m_lastOrderedTransparency))
        return true;
    if (settings != m_lastSettings || counts != m_lastLightCounts)
        return true;
    if (scene) {
        const std::set<Scene::ShadowMapKey> keys = scene->getShadowMapKeys();
        // Equal sizes plus every old key found again means equal sets, as m_shadowList is filled
        // from a set and holds no duplicates.
        if (m_shadowList.size() != keys.size())
            return true;
        for (const Scene::ShadowMapKey& key : m_shadowList)
            if (!keys.count(key))
                return true;
        const Eigen::MatrixXd lights = scene->getLightSystemResponse(settings);
        if ((lights.size() == 0) != (m_lastPseudoSpectralLights.size() == 0))
            return true;
        // A matrix of another size is a change as well.
        if (lights.rows() != m_lastPseudoSpectralLights.rows()
            || lights.cols() != m_lastPseudoSpectralLights.cols())
            return true;
        for (Eigen::Index r = 0; r < lights.rows(); ++r)
            for (Eigen::Index c = 0; c < lights.cols(); ++c)
                if (!(lights(r, c) == m_lastPseudoSpectralLights(r, c)))
                    return true;
    }
    return false;
}

// The name is relative, so the file sits in the working directory. Material "a/b" with one point
// light, no shadows, no transparency and shLevels 0 gives
// shader_a_b_PL1_DL0_SPL0_SFL0_QL0_SHL0_SM0.txt. Settings missing from the name do not separate
// files, so builds differing only in those share one.
std::wstring GLSLBase::debugShaderFileName(
    const RenderSettings& settings, Scene* scene, const Material& material) const
{
    std::wstring name = material.getName();
    for (wchar_t special : { L':', L'\\', L'/', L'$' })
        std::replace(name.begin(), name.end(), special, L'_');
    const Scene::LightCounts counts = scene ? scene->getNumLightsPerType() : Scene::LightCounts {};
    std::wostringstream out;
    // Keeps digit grouping out of the name, so 1000 is not written as 1,000.
    out.imbue(std::locale::classic());
    out << L"shader_" << name << L"_PL" << counts[0] << L"_DL" << counts[4] << L"_SPL" << counts[1]
        << L"_SFL" << counts[2] << L"_QL" << counts[3] << L"_SHL" << settings.shLevels << L"_SM"
        << (settings.shadowsEnabled ? 1 : 0)
        << (scene && scene->needsTransparencyPass() ? L"_OIT" : L"") << L".txt";
    return out.str();
}

// Writes the shadow defines and one index array per light type, and records the keys in
// m_shadowList for needsRebuild(). An entry is the light's shadow map index, or -1 if it has none.
// With two point lights, one surfel light and keys (0,1) and (2,0), i_ptlight_shadow is {-1,0} and
// i_srflight_shadow is {1}.
std::string GLSLBase::shadowBlock(const Scene::LightCounts& counts, Scene& scene)
{
    const std::set<Scene::ShadowMapKey> keys = scene.getShadowMapKeys();
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << "#define USE_SHADOW_MAPPING\n";
    m_shadowList.clear();
    m_shadowList.reserve(keys.size());
    std::array<std::vector<int>, 5> indices;
    for (std::size_t kind = 0; kind < 5; ++kind)
        indices[kind].assign(static_cast<std::size_t>(counts[kind]), -1);
    int directional = 0, spot = 0, point = 0;
    for (const Scene::ShadowMapKey& key : keys) {
        m_shadowList.push_back(key);
        // Spot and directional maps are numbered on their own; all other types share the point
        // counter.
        int& counter = key.first == 1 ? spot : key.first == 4 ? directional : point;
        if (key.first >= 0 && key.first < 5
            && key.second < counts[static_cast<std::size_t>(key.first)])
            indices[static_cast<std::size_t>(key.first)][static_cast<std::size_t>(key.second)]
                = counter;
        // Counted even when the key has no matching light, so later maps keep their position and
        // the totals cover each map.
        ++counter;
    }
    out << "#define NUM_DIR_SHADOW_MAPS " << directional << "\n";
    out << "#define NUM_SP_SHADOW_MAPS " << spot << "\n";
    out << "#define NUM_PT_SHADOW_MAPS " << point << "\n";
    for (std::size_t kind = 0; kind < 5; ++kind) {
        // GLSL has no zero-length arrays.
        if (counts[kind] == 0)
            continue;
        out << "int " << kShadowArrayNames[kind] << "[" << counts[kind] << "] = int[](";
        for (std::size_t i = 0; i < indices[kind].size(); ++i)
            out << (i ? "," : "") << indices[kind][i];
        out << ");\n";
    }
    return out.str();
}

// scene must not be null. On success the program is linked and the uniform handles fit it; a
// standard exception during assembly or linking is logged and thrown on.
void GLSLBase::buildProgram(const RenderSettings& settings, Scene* scene, Material& material)
{
    Scene::LightCounts counts = scene->getNumLightsPerType();
    std::uint64_t ambient = std::min<std::uint64_t>(
        counts[0], static_cast<std::uint64_t>(settings.numAmbientPointLights));
    // Ambient lights are part of counts[0]. With 5 point lights of which 2 are ambient, switching
    // ambient off leaves 3 and 0, and leaving it on passes 5 and 2 to the shader.
    if (!settings.hasAmbient) {
        counts[0] -= ambient;
        ambient = 0;
    }
    const bool rebuild = needsRebuild(settings, counts, scene);
    if (rebuild)
        m_program.release();

    const double version = shadingLanguageVersion(
        reinterpret_cast<const char*>(glGetString(GL_SHADING_LANGUAGE_VERSION)));
    std::string geometry;
    if (version >= 1.5)
        geometry = getGeometryShaderSource(settings, scene);
    const bool hasGeometry = !geometry.empty();

    bool changed = false;
    // A stage is written anew if it has no source yet, the recorded state no longer fits or the
    // material asks for it; otherwise its old text stays in use.
    const auto regenerate = [&](const GLSLShader& shader) {
        return shader.getSource().empty() || rebuild || material.needsPreparation;
    };
    const bool displaced = settings.displacementEnabled && material.hasDisplacement();
    // Tessellation stages exist from GLSL 4.00 on. Below that a displaced material falls back to
    // displacement in the vertex shader, through USE_VERTEX_DISPLACEMENT.
    const bool tessellated = displaced && version >= 4.0;
    const std::string modifiesNormals
        = material.displacementModifiesNormals() ? "#define DISPLACEMENT_MOD_NORMALS\n" : "";

    try {
        if (regenerate(m_vertexShader)) {
            std::string source = "#version 400\n";
            if (displaced)
                source += version < 4.0 ? "#define USE_VERTEX_DISPLACEMENT\n" + modifiesNormals
                                        : std::string("#define USE_TESS\n");
            if (hasGeometry)
                source += "#define USE_GEOM\n";
            source += getVertexShaderSource(settings, scene);
            m_vertexShader.setSource(source);
            changed = true;
        }

        if (tessellated) {
            if (regenerate(m_tessControlShader)) {
                const std::string maximum = settings.tessFixedMax <= 0
                    ? std::string("#define TESS_FIXED_MAX 1000\n")
                    : "#define TESS_FIXED_MAX " + std::to_string(settings.tessFixedMax) + "\n";
                m_tessControlShader.setSource(
                    "#version 400\n" + modifiesNormals + maximum + kTessControlBody);
                m_pointShadowTessControlShader.setSource("#version 400\n" + modifiesNormals
                    + "#define POINT_LIGHT_SHADOW_PASS\n" + kTessControlBody);
                m_program.setTessControlShader(&m_tessControlShader);
                changed = true;
            }
            if (regenerate(m_tessEvaluationShader)) {
                m_tessEvaluationShader.setSource("#version 400\n" + modifiesNormals
                    + (hasGeometry ? "#define USE_GEOM\n" : "") + kTessEvaluationBody);
                m_shadowTessEvaluationShader.setSource("#version 400\n" + modifiesNormals
                    + "#define USE_GEOM\n" + kTessEvaluationBody);
                m_program.setTessEvaluationShader(&m_tessEvaluationShader);
                changed = true;
            }
        } else {
            // Stages left over from a displaced build must be detached, and that alone calls for a
            // new link. Testing first avoids asking for one when nothing was attached.
            if (m_program.getTessEvaluationShader()) {
                m_program.setTessEvaluationShader(nullptr);
                changed = true;
            }
            if (m_program.getTessControlShader()) {
                m_program.setTessControlShader(nullptr);
                changed = true;
            }
        }

        if (hasGeometry) {
            m_geometryShader.setSource("#version 400\n" + geometry);
            m_program.setGeometryShader(&m_geometryShader);
            changed = true;
        }

        if (regenerate(m_fragmentShader)) {
            changed = true;
            bool loaded = false;
            std::filesystem::path debugFile;
            if (settings.debugShaderFiles) {
                debugFile = ov::to_path(debugShaderFileName(settings, scene, material));
                std::error_code error;
                if (std::filesystem::exists(debugFile, error)) {
                    std::ifstream in(debugFile, std::ios::binary);
                    std::ostringstream text;
                    text << in.rdbuf();
                    m_fragmentShader.setSource(text.str());
                    log(base::logging::Severity::warning,
                        L"Loaded debug fragment shader from "
                            + ov::path_to_display_wstring(debugFile));
                    // An existing file replaces the generated source, so a developer can edit it
                    // and see the effect at the next regeneration; an empty file falls back to
                    // generated code.
                    loaded = !m_fragmentShader.getSource().empty();
                }
            }
            if (!loaded) {
                const std::vector<std::vector<float>> sh = scene->getSHChannels();
                const bool useSH = settings.shLevels >= 1 && sh.size() == 3;
                std::ostringstream source;
                source.imbue(std::locale::classic());
                // The #version line must come first in a shader, and the defines must precede the
                // code that tests them.
                source << "#version 400\n";
                source << "#define NUM_POINT_LIGHTS " << counts[0] << "\n";
                source << "#define NUM_SPOT_LIGHTS " << counts[1] << "\n";
                source << "#define NUM_SURFEL_LIGHTS " << counts[2] << "\n";
                source << "#define NUM_QUAD_LIGHTS " << counts[3] << "\n";
                source << "#define NUM_DIR_LIGHTS " << counts[4] << "\n";
                scene->getShaderDefines(settings, source);
                source << "#define NUM_POINT_LIGHTS_AMBIENT " << ambient << "\n";
                if (settings.shadowsEnabled && !scene->getShadowMapKeys().empty())
                    source << shadowBlock(counts, *scene);
                source << getShaderDefines(settings, scene);
                source << kCommonFragmentPrelude;
                if (useSH)
                    source << "\n\n"
                           << generateSHEvaluationFunction(
                                  settings.shLevels, "evaluateSHLighting", "vec3");
                source << scene->getLightingCode();
                source << getFragmentShaderSource(settings, scene);
                m_fragmentShader.setSource(source.str());
                if (settings.debugShaderFiles) {
                    // A failed write only goes unlogged; the build carries on with the source in
                    // memory.
                    bool written = false;
                    try {
                        utils::TemporaryFileBeside staged(std::filesystem::absolute(debugFile));
                        std::ofstream out(staged.path(), std::ios::binary | std::ios::trunc);
                        out << m_fragmentShader.getSource();
                        // Closing flushes the buffer, so a full disk shows up in the stream state
                        // before commit() is reached.
                        out.close();
                        written = out && staged.commit();
                    } catch (const std::exception&) {
                        written = false;
                    }
                    if (written)
                        log(base::logging::Severity::info,
                            L"Wrote debug fragment shader to "
                                + ov::path_to_display_wstring(debugFile));
                }
            }
            m_program.setFragmentShader(&m_fragmentShader);
        }

        // This shader belongs to the getProgram() variants, not to m_program, so changed stays as
        // it is.
        if (regenerate(m_shadowFragmentShader)) {
            const std::string shadow = getShadowFragmentShaderSource(settings, scene);
            if (!shadow.empty())
                m_shadowFragmentShader.setSource(
                    std::string("#version 400\n") + kCommonFragmentPrelude + shadow);
        }

        if (changed) {
            log(base::logging::Severity::info, L"Compiling shaders for " + material.getName());
            std::string linkLog;
            m_program.link(linkLog);
            log(base::logging::Severity::debug, L"Shader compile and link info: " + widen(linkLog));
            // Linking may assign new uniform locations, so cached ones have to be looked up again.
            for (UniformHandle* handle : { &m_objectTransform, &m_modelViewProjection,
                     &m_centerOfProjection, &m_textureMatrix, &m_tangentMatrix })
                handle->location = m_program.getUniformLocation(handle->name);
        }
    } catch (const std::exception& error) {
        log(base::logging::Severity::error, widen(error.what()));
        throw;
    }

    // These fields are reached only after a successful build, so after a failure the next call
    // still compares them with the last build that worked.
    m_lastSettings = settings;
    m_lastLightCounts = counts;
    m_lastNeedsTransparency = scene->needsTransparencyPass();
    m_lastOrderedTransparency = scene->usesOrderedColoredTransparency();
    // Recorded with every rebuild (not only for spectral rendering), so that
    // a scene with pseudo-spectral data does not make every build a rebuild.
    if (rebuild)
        m_lastPseudoSpectralLights = scene->getLightSystemResponse(settings);
    if (rebuild && settings.spectralCalc)
        computePseudoSpectralMatrices(settings, *scene);
    m_materialToRenderSpace = getColorTransform(settings, scene);
    m_lightToRenderSpace = scene->getLightToRenderSpaceMatrix(settings);
}

void GLSLBase::computePseudoSpectralMatrices(const RenderSettings& settings, Scene& scene)
{
    const Scene::SpectralBasis basis = scene.getSpectralBasis();
    // A scene without a spectral basis has nothing to fit to; the shader
    // then gets no matrices rather than a failed build.
    if (basis.wavelengths.size() == 0 || basis.observer.rows() != 3) {
        // Clearing keeps matrices fitted for an earlier scene from staying in use.
        m_pseudoSpectralMatrices.clear();
        return;
    }
    // needsRebuild() watches this same matrix, so with spectral rendering on, a change in it leads
    // to a new fit.
    const utils::MatrixXdR lightMatrix = scene.getLightSystemResponse(settings);
    const utils::MatrixXdR lightTable = scene.getLightSpectra(settings);
    std::vector<utils::MatrixXdR> fitted;
    utils::computePseudoSpectralMatrices(basis.wavelengths, getSystemResponse(settings, &scene),
        getResampledSpectra(&scene), lightMatrix, lightTable, basis.observer, fitted);
    m_pseudoSpectralMatrices.assign(fitted.begin(), fitted.end());
}

} // namespace MIRAVEL::mview
