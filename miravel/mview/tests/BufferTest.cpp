/*
 * Checks the buffer, vertex array and full-screen quad wrappers against a real OpenGL context. The
 * buffer tests compare what a wrapper reports with what GL itself answers. The quad tests draw
 * into a 4 x 4 off-screen target, read it back and compare it with a picture computed on the CPU.
 */
#include "FullScreenProgram.h"
#include "HeadlessGL.h"

#include <miravel/mview/ScreenAlignedQuad.h>
#include <miravel/mview/VertexArrayObject.h>
#include <miravel/mview/VertexBufferObject.h>

#include <GL/glew.h>

#include <stdexcept>
#include <vector>

namespace MIRAVEL::mview {
namespace {

using Buffers = test::GLTest;

// Asks GL for the size in bytes, independently of the wrapper's own record. It leaves no buffer
// bound to GL_ARRAY_BUFFER.
GLint storeSize(unsigned int buffer)
{
    GLint size = 0;
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return size;
}

TEST_F(Buffers, UpdateReusesAStoreThatFitsAndGrowsOneThatDoesNot)
{
    VertexBufferObject buffer(GL_ARRAY_BUFFER);
    buffer.create();
    // As long as the largest transfer below, so each call has enough bytes to read from.
    const std::vector<unsigned char> bytes(800, 7);
    buffer.upload(400, bytes.data(), GL_STATIC_DRAW);
    // 100 bytes fit into the store of 400, so both sizes must stay at 400 and not shrink.
    buffer.update(100, bytes.data());
    EXPECT_EQ(buffer.getSize(), 400);
    EXPECT_EQ(storeSize(buffer.getId()), 400);
    // 800 bytes do not fit into 400, so the store has to grow.
    buffer.update(800, bytes.data());
    EXPECT_EQ(buffer.getSize(), 800);
    EXPECT_EQ(storeSize(buffer.getId()), 800);
}

TEST_F(Buffers, AnElementArrayStaysBoundToItsVertexArray)
{
    VertexArrayObject vertexArray;
    vertexArray.create();
    vertexArray.bind();
    VertexBufferObject indices(GL_ELEMENT_ARRAY_BUFFER);
    indices.create();
    indices.upload(12, nullptr, GL_STATIC_DRAW);
    // The element array binding belongs to the bound vertex array. If upload unbound the buffer
    // afterwards, the vertex array would lose its indices and this query would give 0.
    GLint bound = 0;
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<unsigned int>(bound), indices.getId());
    vertexArray.unbind();
}

TEST_F(Buffers, WrappersWithoutANameRefuseToBind)
{
    VertexArrayObject vertexArray;
    EXPECT_THROW(
        {
            try {
                vertexArray.bind();
            } catch (const std::runtime_error& error) {
                // The inner handler checks the text, then rethrows so that EXPECT_THROW can check
                // the type.
                EXPECT_STREQ(error.what(), "Cannot bind an uninitialized VAO");
                throw;
            }
        },
        std::runtime_error);
    VertexBufferObject buffer(GL_ARRAY_BUFFER);
    // create has not been called on this buffer, so there is no store to update.
    EXPECT_THROW(buffer.update(4, nullptr), std::runtime_error);
    vertexArray.create();
    EXPECT_TRUE(vertexArray.isValid());
    vertexArray.release();
    EXPECT_FALSE(vertexArray.isValid());
}

// Draws the quad once with a given program. With additive set, colours are summed onto a target
// cleared to zero, so the result shows how often each pixel was drawn.
class ScreenQuad : public test::GLTest {
protected:
    ov::Image<float> draw(test::FullScreenProgram& program, bool additive)
    {
        Framebuffer target;
        test::makeFloatTarget(target, 4, 4);
        target.bind(GL_FRAMEBUFFER);
        glViewport(0, 0, 4, 4);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        if (additive) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_ONE, GL_ONE);
        }
        program.program().use();
        ScreenAlignedQuad quad;
        quad.drawGL();
        program.program().unbind();
        glDisable(GL_BLEND);
        // The pixels must be read while the target is still bound, since readFramebuffer reads
        // whichever framebuffer is bound for reading.
        ov::Image<float> pixels = test::readFramebuffer(4, 4);
        target.unbind();
        return pixels;
    }
};

TEST_F(ScreenQuad, TexCoordRunsOverPixelCentresFromLowerLeftToUpperRight)
{
    test::FullScreenProgram program("void main() { FragColor = vec4(texCoord, 0.0, 1.0); }\n");
    const ov::Image<float> pixels = draw(program, false);
    ov::Image<float> expected(4, 4, 1, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            // Texture coordinates are sampled at pixel centres: column 0 gives 0.5 / 4 = 0.125 and
            // column 3 gives 3.5 / 4 = 0.875.
            expected(x, y, 0, 0) = (x + 0.5f) / 4.0f;
            expected(x, y, 0, 1) = (y + 0.5f) / 4.0f;
            expected(x, y, 0, 3) = 1.0f;
        }
    EXPECT_TRUE(test::picturesMatch("quad-texcoord", pixels, expected, 1e-6f));
    EXPECT_FLOAT_EQ(pixels(0, 0, 0, 0), 0.125f);
    EXPECT_FLOAT_EQ(pixels(0, 0, 0, 1), 0.125f);
    EXPECT_FLOAT_EQ(pixels(3, 3, 0, 0), 0.875f);
    EXPECT_FLOAT_EQ(pixels(3, 3, 0, 1), 0.875f);
}

TEST_F(ScreenQuad, EveryPixelIsDrawnExactlyOnce)
{
    test::FullScreenProgram program("void main() { FragColor = vec4(1.0); }\n");
    const ov::Image<float> pixels = draw(program, true);
    ov::Image<float> expected(4, 4, 1, 4);
    // One layer of white gives exactly 1. A gap would stay 0 and a pixel covered twice, say along
    // a shared edge of two triangles, would add up to 2, so the tolerance can be zero.
    std::fill_n(expected.getData(), expected.getElementCount(), 1.0f);
    EXPECT_TRUE(test::picturesMatch("quad-additive", pixels, expected, 0.0f));
}

} // namespace
} // namespace MIRAVEL::mview
