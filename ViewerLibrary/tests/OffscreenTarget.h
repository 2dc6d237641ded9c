/*
 * Gives a windowless test its own place to draw. Construction creates a colour texture and a depth
 * renderbuffer, attaches both to a new framebuffer and leaves it bound and cleared to opaque
 * black. The test then renders, with camera() supplying a view that fits the target's size, and
 * fetches the result through read() for pixel() to index. A GL context must be current from
 * construction to destruction.
 */
#pragma once

#include "HeadlessGL.h"

#include <miravel/mview/Camera.h>

#include <GL/glew.h>

#include <cstddef>

/// A float colour framebuffer with depth for the windowless GL tests,
/// bound while it lives, and a camera looking at the origin from +z.
class OffscreenTarget {
public:
    OffscreenTarget(int width, int height)
        : m_width(width)
        , m_height(height)
    {
        glGenTextures(1, &m_color);
        glBindTexture(GL_TEXTURE_2D, m_color);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, height, 0, GL_RGBA, GL_FLOAT, nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
        glGenRenderbuffers(1, &m_depth);
        glBindRenderbuffer(GL_RENDERBUFFER, m_depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glGenFramebuffers(1, &m_framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_color, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depth);
        glViewport(0, 0, width, height);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    ~OffscreenTarget()
    {
        // Binds the default framebuffer, not whichever one was bound before construction.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &m_framebuffer);
        glDeleteRenderbuffers(1, &m_depth);
        glDeleteTextures(1, &m_color);
    }
    // A copy would delete the same GL objects a second time.
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

    /// RGBA, rows bottom-up.
    ov::Image<float> read() const
    {
        return MIRAVEL::mview::test::readFramebuffer(m_width, m_height);
    }
    unsigned int framebuffer() const { return m_framebuffer; }

    /// 90 degrees vertically, from (0, 0, distance) towards the origin.
    MIRAVEL::mview::Camera camera(float distance = 5.0f) const
    {
        MIRAVEL::mview::Camera camera;
        camera.position = { 0, 0, distance };
        camera.viewDirection = { 0, 0, -1 };
        camera.upVector = { 0, 1, 0 };
        camera.rightVector = { 1, 0, 0 };
        camera.nearDistance = 0.5f;
        camera.farDistance = 100.0f;
        // Pi / 2 in radians. At distance 5 the view reaches 5 * tan(45 degrees) = 5 units above
        // and below the origin.
        camera.verticalFov = 1.5707964f;
        camera.horizontalFov = 1.5707964f;
        camera.setViewport(m_width, m_height);
        return camera;
    }

private:
    int m_width;
    int m_height;
    GLuint m_color = 0;
    GLuint m_depth = 0;
    GLuint m_framebuffer = 0;
};

/// Channel c of pixel (x, y), y counted from the bottom.
inline float pixel(const ov::Image<float>& image, std::size_t x, std::size_t y, std::size_t c)
{
    // With width 4 and 4 channels, channel 3 of pixel (1, 2) is element (2 * 4 + 1) * 4 + 3 = 39.
    // Nothing checks the range.
    return image.getData()[(y * image.getWidth() + x) * image.getChannels() + c];
}
