/*
 * Multiplies row-major shadow matrices and deletes a map's depth texture along with the map.
 */
#include <miravel/mview/ShadowMap.h>

#include <GL/glew.h>

#include <cstddef>

namespace MIRAVEL::mview {

ShadowMatrix multiplyShadowMatrices(const ShadowMatrix& a, const ShadowMatrix& b)
{
    ShadowMatrix product {};
    for (std::size_t r = 0; r < 4; ++r)
        for (std::size_t c = 0; c < 4; ++c)
            for (std::size_t k = 0; k < 4; ++k)
                product[4 * r + c] += a[4 * r + k] * b[4 * k + c];
    return product;
}

ShadowMap::~ShadowMap()
{
    // Zero means no texture was created; otherwise destruction needs a current GL context.
    if (depthTexture != 0)
        glDeleteTextures(1, &depthTexture);
}

} // namespace MIRAVEL::mview
