#include <miravel/mview/ShadowMap.h>

#include <GL/glew.h>

namespace MIRAVEL::mview {

ShadowMap::~ShadowMap()
{
    if (depthTexture != 0)
        glDeleteTextures(1, &depthTexture);
}

} // namespace MIRAVEL::mview
