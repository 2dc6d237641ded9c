/*
 * Follows images from host memory into GL textures and back: format choice, upload, sampler state,
 * sampling in a shader and read-back. Tests that pass false as the last argument of a set call
 * look only at the host-side description and run without the GL fixture. Those that pass true
 * upload and then query the live texture. These unbind and release what they made, so that later
 * tests start from clean bindings.
 */
#include "FullScreenProgram.h"
#include "HeadlessGL.h"

#include <miravel/mview/GLTexture.h>
#include <miravel/mview/ScreenAlignedQuad.h>

#include <ov/image/Image.h>

#include <GL/glew.h>

#include <functional>
#include <stdexcept>
#include <vector>

namespace MIRAVEL::mview {
namespace {

using Textures = test::GLTest;

// Asks GL for one property of a mip level. The query goes to the texture bound to the target on
// the active unit, so the caller binds it first; if GL rejects the query, the result stays 0.
GLint levelParameter(GLenum target, GLint level, GLenum name)
{
    GLint value = 0;
    glGetTexLevelParameteriv(target, level, name, &value);
    return value;
}

TEST(TextureFormats, ChosenByElementTypeAndChannelCount)
{
    GLTexture texture;
    texture.setImageFloat(GL_TEXTURE_2D, ov::Image<float>(2, 2, 1, 3), false);
    EXPECT_EQ(texture.getInternalFormat(), static_cast<unsigned int>(GL_RGB32F));
    EXPECT_EQ(texture.getPixelFormat(), static_cast<unsigned int>(GL_RGB));
    EXPECT_EQ(texture.getComponentType(), static_cast<unsigned int>(GL_FLOAT));
    // The same texture is reused, so each set call has to replace all three format values of the
    // one before.
    texture.setImageHalf(GL_TEXTURE_2D, ov::Image<Imath::half>(2, 2, 1, 1), false);
    EXPECT_EQ(texture.getInternalFormat(), static_cast<unsigned int>(GL_R16F));
    EXPECT_EQ(texture.getPixelFormat(), static_cast<unsigned int>(GL_RED));
    EXPECT_EQ(texture.getComponentType(), static_cast<unsigned int>(GL_HALF_FLOAT));
    // The core profile's stand-in for an 8-bit luminance texture.
    texture.setImageByte(GL_TEXTURE_2D, ov::Image<std::uint8_t>(2, 2, 1, 1), false);
    EXPECT_EQ(texture.getInternalFormat(), static_cast<unsigned int>(GL_R8));
    EXPECT_EQ(texture.getPixelFormat(), static_cast<unsigned int>(GL_RED));
}

TEST(TextureFormats, AnUnsupportedImageLeavesTheTextureUnchanged)
{
    GLTexture texture;
    // The four-channel float image fixes the state that must survive: GL_RGBA32F, GL_TEXTURE_2D
    // and 4 channels.
    texture.setImageFloat(GL_TEXTURE_2D, ov::Image<float>(2, 2, 1, 4), false);
    const struct {
        const char* title;
        std::function<void()> set;
    } cases[] = {
        { "8-bit, 2 channels",
            [&] {
                // The rejected calls name GL_TEXTURE_3D, so a target stored before the format
                // check would show up below.
                texture.setImageByte(GL_TEXTURE_3D, ov::Image<std::uint8_t>(2, 2, 1, 2), false);
            } },
        { "float, 5 channels",
            [&] { texture.setImageFloat(GL_TEXTURE_3D, ov::Image<float>(1, 1, 1, 5), false); } },
    };
    for (const auto& entry : cases) {
        try {
            entry.set();
            ADD_FAILURE() << entry.title << ": no exception";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "Texture format not supported") << entry.title;
        }
        // Both cases run on one texture, so the second also proves that the first left nothing
        // behind.
        EXPECT_EQ(texture.getInternalFormat(), static_cast<unsigned int>(GL_RGBA32F))
            << entry.title;
        EXPECT_EQ(texture.getTarget(), static_cast<unsigned int>(GL_TEXTURE_2D)) << entry.title;
        EXPECT_EQ(texture.getChannelCount(), 4) << entry.title;
        EXPECT_TRUE(texture.hasHostData()) << entry.title;
    }
}

TEST_F(Textures, AMipChainSetsTheMaximumLevel)
{
    std::vector<ov::Image<float>> chain;
    chain.emplace_back(4, 4, 1, 4);
    chain.emplace_back(2, 2, 1, 4);
    chain.emplace_back(1, 1, 1, 4);
    GLTexture texture;
    texture.setMinFilter(GL_LINEAR_MIPMAP_LINEAR);
    // Three images, 4, 2 and 1 texels wide, fill levels 0 to 2, so the maximum level must be 3 - 1
    // = 2. GL's default of 1000 would leave a chain that stops earlier incomplete for mipmapped
    // sampling.
    texture.setImageArrayFloat(GL_TEXTURE_2D, chain, true);
    glBindTexture(GL_TEXTURE_2D, texture.getId());
    GLint maximumLevel = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &maximumLevel);
    EXPECT_EQ(maximumLevel, 2);
    EXPECT_EQ(levelParameter(GL_TEXTURE_2D, 2, GL_TEXTURE_WIDTH), 1);
    glBindTexture(GL_TEXTURE_2D, 0);
    texture.releaseGL();
}

TEST_F(Textures, FilterChangesOnALiveTextureKeepTheCallersBinding)
{
    GLTexture texture;
    texture.setImageFloat(GL_TEXTURE_2D, ov::Image<float>(2, 2, 1, 4), true);
    GLuint other = 0;
    glGenTextures(1, &other);
    glActiveTexture(GL_TEXTURE0);
    // A different texture is bound where the filter change has to work, since glTexParameter acts
    // on the bound texture. The call must put this binding back.
    glBindTexture(GL_TEXTURE_2D, other);
    texture.setMinFilter(GL_LINEAR);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), other);
    // Only now is the texture itself bound, to show that the new filter reached GL and not just
    // the host object.
    glBindTexture(GL_TEXTURE_2D, texture.getId());
    GLint filter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    EXPECT_EQ(filter, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &other);
    texture.releaseGL();
}

TEST_F(Textures, ReadBackOfFloatAndDepthTextures)
{
    GLTexture missing;
    ov::Image<float> untouched(1, 1, 1, 1);
    untouched(0, 0, 0, 0) = 5.0f;
    // Without a GL texture the read reports false and must leave the caller's image as it was,
    // here the value 5.
    EXPECT_FALSE(missing.readImage(untouched, 0));
    EXPECT_EQ(untouched(0, 0, 0, 0), 5.0f);

    ov::Image<float> pixels(3, 2, 1, 3);
    // The 18 values run from 0 to 8.5 in halves, all exact in float, so the comparison can use
    // tolerance 0.
    for (std::uint64_t i = 0; i < pixels.getElementCount(); ++i)
        pixels.getData()[i] = static_cast<float>(i) * 0.5f;
    GLTexture texture;
    texture.setImageFloat(GL_TEXTURE_2D, pixels, true);
    ov::Image<float> read;
    ASSERT_TRUE(texture.readImage(read, 0));
    EXPECT_TRUE(test::picturesMatch("texture-readback", read, pixels, 0.0f));
    texture.releaseGL();

    GLuint depth = 0;
    glGenTextures(1, &depth);
    glBindTexture(GL_TEXTURE_2D, depth);
    const std::vector<float> values(4, 0.25f);
    // 0.25 has no exact 24-bit normalized form, hence the small tolerance on the value read back.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, 2, 2, 0, GL_DEPTH_COMPONENT, GL_FLOAT,
        values.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    GLTexture depthView;
    // The texture was made with plain GL calls, so the wrapper has to learn size and format from
    // GL; depthRead starts empty and is sized by the read.
    depthView.adopt(depth, GL_TEXTURE_2D);
    ov::Image<float> depthRead;
    ASSERT_TRUE(depthView.readImage(depthRead, 0));
    EXPECT_EQ(depthRead.getChannels(), 1u);
    EXPECT_NEAR(depthRead(1, 1, 0, 0), 0.25f, 1e-6f);
    depthView.releaseGL();
}

TEST_F(Textures, AnEightBitOneChannelTextureSamplesAsGrey)
{
    ov::Image<std::uint8_t> grey(2, 1, 1, 1);
    grey(0, 0, 0, 0) = 51;
    grey(1, 0, 0, 0) = 204;
    GLTexture texture;
    texture.setImageByte(GL_TEXTURE_2D, grey, true);

    test::FullScreenProgram program(
        "uniform sampler2D image;\nvoid main() { FragColor = texture(image, texCoord); }\n");
    Framebuffer target;
    // The target has one pixel per texel, so each pixel samples a texel centre and filtering
    // cannot mix 51 with 204.
    test::makeFloatTarget(target, 2, 1);
    target.bind(GL_FRAMEBUFFER);
    glViewport(0, 0, 2, 1);
    program.program().use();
    program.program().setTexture("image", GL_TEXTURE_2D, GL_TEXTURE0, texture.getId(), 0);
    {
        ScreenAlignedQuad quad;
        quad.drawGL();
    }
    program.program().unbind();
    // Reads the framebuffer that is still bound, so this has to come before the unbind.
    const ov::Image<float> pixels = test::readFramebuffer(2, 1);
    target.unbind();
    texture.releaseGL();

    ov::Image<float> expected(2, 1, 1, 4);
    for (int x = 0; x < 2; ++x) {
        // A plain GL_R8 texture samples as (r, 0, 0, 1). Equal red, green and blue, 51/255 = 0.2
        // and 204/255 = 0.8, show that the red channel is spread over all three.
        const float level = grey(x, 0, 0, 0) / 255.0f;
        for (int c = 0; c < 3; ++c)
            expected(x, 0, 0, c) = level;
        expected(x, 0, 0, 3) = 1.0f;
    }
    EXPECT_TRUE(test::picturesMatch("texture-grey", pixels, expected, 1e-6f));
}

TEST_F(Textures, ArrayTexturesGetNoThirdWrapMode)
{
    GLTexture array;
    // The mode is set before the upload, so it is the upload that must leave it out. An array's
    // third coordinate picks a layer and does not wrap.
    array.setWrapR(GL_MIRRORED_REPEAT);
    array.setImageFloat(GL_TEXTURE_2D_ARRAY, ov::Image<float>(2, 2, 3, 4), true);
    glBindTexture(GL_TEXTURE_2D_ARRAY, array.getId());
    GLint wrap = 0;
    glGetTexParameteriv(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_R, &wrap);
    EXPECT_NE(wrap, GL_MIRRORED_REPEAT);
    EXPECT_EQ(levelParameter(GL_TEXTURE_2D_ARRAY, 0, GL_TEXTURE_DEPTH), 3);
    glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
    array.releaseGL();

    // The counterpart: a volume does wrap in its third direction, so the same setting must arrive.
    GLTexture volume;
    volume.setWrapR(GL_MIRRORED_REPEAT);
    volume.setImageFloat(GL_TEXTURE_3D, ov::Image<float>(2, 2, 2, 1), true);
    glBindTexture(GL_TEXTURE_3D, volume.getId());
    glGetTexParameteriv(GL_TEXTURE_3D, GL_TEXTURE_WRAP_R, &wrap);
    EXPECT_EQ(wrap, GL_MIRRORED_REPEAT);
    glBindTexture(GL_TEXTURE_3D, 0);
    volume.releaseGL();
}

} // namespace
} // namespace MIRAVEL::mview
