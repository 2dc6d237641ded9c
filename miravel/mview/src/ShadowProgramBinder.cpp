/*
 * Prepares the program with which a material is drawn into a shadow map. Calling the binder
 * fetches the material's program for the given light kind, links it on first use, makes it current
 * and uploads the matrices held in the binder. Those matrices must therefore be set before the
 * call.
 */
#include <miravel/mview/GLSLMaterial.h>
#include <miravel/mview/GLSLShader.h>
#include <miravel/mview/GLSLShaderProgram.h>
#include <miravel/mview/ShadowProgramBinder.h>

#include <miravel/utils/Logger.h>

#include <ov/base/Error.h>

#include <stdexcept>
#include <string>

namespace MIRAVEL::mview {
namespace {

const char* kindName(int lightKind)
{
    switch (lightKind) {
    case 0:
        return "point";
    case 1:
        return "spot";
    default:
        return "dir";
    }
}

} // namespace

// Only pointers are kept, so both shaders must outlive the binder. geometry may be null when the
// pass needs no geometry stage.
ShadowProgramBinder::ShadowProgramBinder(
    int lightKind, GLSLShader& depthFragment, GLSLShader* geometry)
    : m_lightKind(lightKind)
    , m_depthFragment(&depthFragment)
    , m_geometry(geometry)
{
}

GLSLShaderProgram& ShadowProgramBinder::operator()(Material& material) const
{
    auto* glsl = dynamic_cast<GLSLMaterial*>(&material);
    if (glsl == nullptr)
        throw ov::ErrorOf<std::invalid_argument>("No GLSL material");
    GLSLShaderProgram& program = glsl->getProgram(m_lightKind);
    // Id 0 marks a program not linked yet. Shaders the material has already set are kept; the
    // shared ones only fill empty stages.
    if (program.getId() == 0) {
        if (program.getFragmentShader() == nullptr)
            program.setFragmentShader(m_depthFragment);
        if (m_geometry != nullptr && program.getGeometryShader() == nullptr)
            program.setGeometryShader(m_geometry);
        // The variant draws the same vertex buffers as the main program: its
        // attributes must sit at the same locations.
        if (program.attributeNames().empty())
            program.setAttributeNames(glsl->getMainProgram().attributeNames());
        std::string linkLog;
        program.link(linkLog);
        const std::string text = std::string("Link info for shader program for ")
            + kindName(m_lightKind) + " light shadows: " + linkLog;
        MIRAVEL_LOG(MIRAVEL::utils::getGlobalLogger(), base::logging::Severity::debug)
            << std::wstring(text.begin(), text.end());
    }
    // Uniform uploads act on the current program, so this has to come first.
    program.use();
    program.setUniform4f(
        program.getUniformLocation("v4_center_of_proj"), centerOfProjection.data());
    program.setUniformMatrix4f(program.getUniformLocation("m44_mvp"), mvp.data(), true);
    // Only passes with several faces fill this list; calling front() on an empty one would be
    // undefined.
    if (!faceMatrices.empty())
        program.setUniformMatrix4fArray(program.getUniformLocation("m44_faces_mvp"),
            faceMatrices.front().data(), static_cast<int>(faceMatrices.size()), true);
    return program;
}

} // namespace MIRAVEL::mview
