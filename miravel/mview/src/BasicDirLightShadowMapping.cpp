#include <miravel/mview/BasicDirLightShadowMapping.h>

#include <miravel/mview/GLError.h>
#include <miravel/mview/GLSLShaderProgram.h>
#include <miravel/mview/ShadowMap.h>

#include <GL/glew.h>

namespace MIRAVEL::mview {

std::shared_ptr<ShadowMap> BasicDirLightShadowMapping::createTextures()
{
    auto map = std::make_shared<DirLightShadowMap>();
    clearGLError("createTextures");
    glGenTextures(1, &map->depthTexture);
    checkGLError("Create shadow texture");
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, map->depthTexture);
    checkGLError("Bind shadow texture");
    const auto size = static_cast<GLsizei>(getMapSize());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
        GL_FLOAT, nullptr);
    checkGLError("Create shadow texture image");
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    // A core context refuses GL_CLAMP; clamping to the edge keeps lookups
    // outside the map at the border depth just the same.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    checkGLError("Set shadow texture parameters");
    glBindTexture(GL_TEXTURE_2D, 0);
    return map;
}

void BasicDirLightShadowMapping::setUniforms(
    const std::vector<ShadowMap*>& shadowMaps, GLSLShaderProgram& program, int& textureUnit)
{
    const int count = static_cast<int>(shadowMaps.size());
    std::vector<unsigned int> textures;
    std::vector<unsigned int> samplers(shadowMaps.size(), 0);
    std::vector<float> matrices;
    textures.reserve(shadowMaps.size());
    matrices.reserve(16 * shadowMaps.size());
    for (const ShadowMap* map : shadowMaps) {
        textures.push_back(map->getTexture());
        matrices.insert(matrices.end(), map->lightMatrix.begin(), map->lightMatrix.end());
    }
    program.setTextures("shadowMapsDir", GL_TEXTURE_2D,
        GL_TEXTURE0 + static_cast<unsigned int>(textureUnit), textures.data(), samplers.data(),
        count);
    textureUnit += count;
    if (count > 0)
        program.setUniformMatrix4fArray(
            program.getUniformLocation("m44MVPsShadowDir"), matrices.data(), count, true);
}

} // namespace MIRAVEL::mview
