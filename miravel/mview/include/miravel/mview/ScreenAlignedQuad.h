#pragma once

#include <miravel/mview/VertexArrayObject.h>
#include <miravel/mview/VertexBufferObject.h>

namespace MIRAVEL::mview {

/// The geometry of full-screen passes: one triangle covering the viewport
/// whose texture coordinate runs from (0, 0) at the lower-left to (1, 1) at
/// the upper-right corner. Attribute 0 is the position, 1 the texture
/// coordinate. Made and destroyed while a context that knows its names is
/// current.
class ScreenAlignedQuad {
public:
    static constexpr unsigned int kPositionAttribute = 0;
    static constexpr unsigned int kTexCoordAttribute = 1;

    /// Builds every GL object; throws (releasing what it made) on failure.
    ScreenAlignedQuad();
    ~ScreenAlignedQuad();
    ScreenAlignedQuad(const ScreenAlignedQuad&) = delete;
    ScreenAlignedQuad& operator=(const ScreenAlignedQuad&) = delete;

    /// Draws the triangle with the program in use.
    void drawGL();

private:
    VertexArrayObject m_vertexArray;
    VertexBufferObject m_positions;
    VertexBufferObject m_texCoords;
};

} // namespace MIRAVEL::mview
