/*
 * Checks the mapping between file names and image formats in both directions, using tables of
 * inputs and expected results. The two directions are not symmetric: some formats have an
 * extension that is not recognised when read back, such as .tif. The last test therefore makes the
 * round trip with just the six formats for which it holds.
 */
#include <ov/imageio/ImageFormat.h>

#include <gtest/gtest.h>

namespace ov {
namespace {

TEST(ImageFormat, FormatFromExtension)
{
    // Letter case is ignored and the text after the last dot decides. A name that is nothing but a
    // dot and letters, such as .exr, counts as having no extension.
    const struct {
        const char* path;
        ImageFormat expected;
    } cases[] = {
        { "photo.JPEG", ImageFormat::Jpg },
        { "some/folder/b.Png", ImageFormat::Png },
        { "archive.tar.bpr", ImageFormat::Bpr },
        { "a.jpg", ImageFormat::Jpg },
        { "a.jpe", ImageFormat::Jpg },
        { "a.JIF", ImageFormat::Jpg },
        { "a.jfif", ImageFormat::Jpg },
        { "a.jfi", ImageFormat::Jpg },
        { "a.bmp", ImageFormat::Bmp },
        { "a.Dib", ImageFormat::Bmp },
        { "a.EXR", ImageFormat::Exr },
        { "a.hdr", ImageFormat::Hdr },
        { "scan.tiff", ImageFormat::Unknown },
        { "scan.tif", ImageFormat::Unknown },
        { "anim.gif", ImageFormat::Unknown },
        { "README", ImageFormat::Unknown },
        { ".exr", ImageFormat::Unknown },
        { "dir/.exr", ImageFormat::Unknown },
        { "a.", ImageFormat::Unknown },
        { "..", ImageFormat::Unknown },
        { "a.pngx", ImageFormat::Unknown },
        { "a.pn", ImageFormat::Unknown },
        { "png", ImageFormat::Unknown },
        { "folder.png/file", ImageFormat::Unknown },
        { "", ImageFormat::Unknown },
    };
    for (const auto& c : cases)
        EXPECT_EQ(getFormatFromExtension(c.path), c.expected) << c.path;
}

TEST(ImageFormat, ExtensionForFormat)
{
    // Plain integers pin the numeric value of each format and also allow values such as -1.
    const struct {
        int format;
        const char* expected;
    } cases[] = {
        { 0, "" },
        { 1, ".bmp" },
        { 2, ".png" },
        { 3, ".jpg" },
        { 4, ".exr" },
        { 5, ".hdr" },
        { 6, ".bpr" },
        { 7, ".ico" },
        { 8, ".tif" },
        { 9, ".psd" },
        { 10, ".gif" },
        { 11, ".webp" },
        { 12, ".jp2" },
        { 13, "" },
        { 14, "" },
        { -1, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(getExtensionForFormat(static_cast<ImageFormat>(c.format)), c.expected)
            << c.format;
}

TEST(ImageFormat, WritableFormatsMapBackFromTheirExtension)
{
    // The "x" is needed because a bare ".png" would be a name without an extension.
    for (const ImageFormat format : { ImageFormat::Bmp, ImageFormat::Png, ImageFormat::Jpg,
             ImageFormat::Exr, ImageFormat::Hdr, ImageFormat::Bpr })
        EXPECT_EQ(getFormatFromExtension("x" + getExtensionForFormat(format)), format);
}

} // namespace
} // namespace ov
