// What a thumbnail does after its frame: read the 512 x 384 x 4 float image
// back from its texture, flip it top row first and shrink it 4 times with
// the box filter; against a memcpy of the same bytes. Prints both times and
// their ratio (target: at most 5).
// Usage: DISPLAY=:N mview-readback-bench

#include "HeadlessGL.h"

#include <BenchTiming.h>

#include <miravel/mview/GLTexture.h>

#include <miravel/utils/Texture.h>

#include <GL/glew.h>

#include <cstdio>
#include <cstring>
#include <vector>

using namespace MIRAVEL;

int main()
{
    constexpr int kWidth = 512;
    constexpr int kHeight = 384;
    mview::test::HeadlessGL* gl = mview::test::HeadlessGL::instance();
    if (!gl) {
        std::fprintf(stderr, "no GL context: %s\n", mview::test::HeadlessGL::skipReason().c_str());
        return 1;
    }
    gl->makeCurrent();

    utils::Texture<float> image(kWidth, kHeight, 1, 4);
    for (std::uint64_t i = 0; i < image.getElementCount(); ++i)
        image.getData()[i] = static_cast<float>(i % 977) / 977.0f;
    mview::GLTexture texture;
    texture.setImageFloat(GL_TEXTURE_2D, image, true);

    utils::Texture<float> readBack;
    utils::Texture<float> thumbnail;
    const auto readFlipShrink = [&] {
        texture.readImage(readBack, 0, GL_TEXTURE_2D);
        readBack.flipVertically();
        readBack.resizeTo(kWidth / 4, kHeight / 4, thumbnail);
    };
    std::vector<float> copy(image.getElementCount());
    const auto memcpyPeer
        = [&] { std::memcpy(copy.data(), image.getData(), copy.size() * sizeof(float)); };
    readFlipShrink();
    memcpyPeer();
    const auto [work, peer] = ov::bench::bestOfAlternating(20, readFlipShrink, memcpyPeer);
    std::printf("%d x %d x 4 floats\n", kWidth, kHeight);
    std::printf("read back, flip, shrink 4x: %9.3f ms\n", 1e3 * work);
    std::printf("memcpy of the same bytes:   %9.3f ms\n", 1e3 * peer);
    std::printf("ratio:                      %9.2f (target <= 5)\n", work / peer);
    // Where the time goes.
    const double read
        = ov::bench::bestSeconds(20, [&] { texture.readImage(readBack, 0, GL_TEXTURE_2D); });
    const double flip = ov::bench::bestSeconds(20, [&] { readBack.flipVertically(); });
    const double shrink = ov::bench::bestSeconds(
        20, [&] { readBack.resizeTo(kWidth / 4, kHeight / 4, thumbnail); });
    std::printf("  read back %.3f ms, flip %.3f ms, shrink %.3f ms\n", 1e3 * read, 1e3 * flip,
        1e3 * shrink);
    texture.releaseGL();
    return 0;
}
