#pragma once

#include <miravel/utils/Texture.h>

#include <ov/imageio/ImageIO.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace viewer_control_test {

/// A `width` x `height` float texture whose every pixel holds `values`.
inline MIRAVEL::utils::Texture<float> uniformTexture(
    const std::vector<float>& values, std::size_t width = 4, std::size_t height = 2)
{
    MIRAVEL::utils::Texture<float> texture(width, height, 1, values.size());
    for (std::size_t y = 0; y < height; ++y)
        for (std::size_t x = 0; x < width; ++x)
            for (std::size_t c = 0; c < values.size(); ++c)
                texture(x, y, 0, c) = values[c];
    return texture;
}

/// Writes the texture through the image library of the foundation (format
/// from the extension).
inline void writePicture(const std::filesystem::path& path, const ov::ImageBase& picture)
{
    ASSERT_TRUE(ov::writeImage(picture, path, ov::ImageFormat::FromExtension)) << path;
}

} // namespace viewer_control_test
