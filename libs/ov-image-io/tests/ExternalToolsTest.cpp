// Files we write, checked by tools we did not write: exrheader for OpenEXR
// headers and pngcheck for PNG files. The tools are found at configure time;
// the checks are skipped when a tool is missing.

#include <ov/image/Image.h>
#include <ov/imageio/ImageWriterOpenEXR.h>
#include <ov/imageio/ImageWriterStb.h>

#include "TestBytes.h"

#include <ImfHeader.h>

#include <gtest/gtest.h>

#include <cstdio>

#ifndef OV_EXRHEADER_PROGRAM
// An empty name stands for a tool that was not found, and the test that uses it then skips.
#define OV_EXRHEADER_PROGRAM ""
#endif
#ifndef OV_PNGCHECK_PROGRAM
#define OV_PNGCHECK_PROGRAM ""
#endif

namespace ov {
namespace {

// The exit code stays at -1 unless the tool ran and ended normally, so a pipe that never opened or
// a tool stopped by a signal cannot pass for the 0 the tests expect.
struct ToolResult {
    int exitCode = -1;
    std::string output;
};

ToolResult runTool(const std::string& program, const std::filesystem::path& file)
{
    // Single quotes keep a path with spaces as one argument for the shell, and 2>&1 puts error
    // messages into the same text, so a failed check can print them.
    const std::string command = "'" + program + "' '" + file.string() + "' 2>&1";
    ToolResult result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return result;
    char buffer[4096];
    // A count of zero ends the loop. The text is appended by count because fread adds no
    // terminating zero.
    while (const std::size_t count = std::fread(buffer, 1, sizeof buffer, pipe))
        result.output.append(buffer, count);
    // pclose waits for the tool and returns a wait status, so the exit code still has to be
    // unpacked from it.
    const int status = ::pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Changes the header just before the base class writes it, to get a file whose data window does
// not start at the origin. The using declaration keeps other base overloads of writeOutput
// visible, which the override would otherwise hide.
class MovedWindowWriter : public ImageWriterOpenEXR {
protected:
    bool writeOutput(Imf::OStream& stream, Imf::Header& header, const ImageBase& image,
        const std::vector<std::string>& names) override
    {
        // Both corners are inclusive: 10 to 13 is 4 columns and 20 to 22 is 3 rows, the size of
        // the 4 x 3 image written with it.
        header.dataWindow() = Imath::Box2i({ 10, 20 }, { 13, 22 });
        return ImageWriterOpenEXR::writeOutput(stream, header, image, names);
    }
    using ImageWriterOpenEXR::writeOutput;
};

TEST(ExternalTools, ExrHeaderAcceptsOurFiles)
{
    const std::string exrheader = OV_EXRHEADER_PROGRAM;
    if (exrheader.empty())
        GTEST_SKIP() << "exrheader not found";

    const Image<float> floats(4, 3, 1, 3);
    const Image<std::uint32_t> uints(4, 3, 1, 2);
    const Image<std::uint8_t> bytes(4, 3, 1, 4);
    ImageWriterOpenEXR plain;
    ImageWriterOpenEXR halfPiz;
    halfPiz.setForceWritingAsHalf(true);
    halfPiz.setCompression(ImageWriterOpenEXR::Compression::PIZ);
    MovedWindowWriter moved;
    // The cases hold references, so the writers and images above must outlive them. OpenEXR keeps
    // channels sorted by name, which is why RGB is listed as B, G, R.
    const struct {
        const char* name;
        ImageWriterOpenEXR& writer;
        const ImageBase& image;
        std::vector<std::string> expected;
    } cases[] = {
        { "float RGB", plain, floats,
            { "B, 32-bit floating-point, sampling 1 1\n    G, 32-bit floating-point, sampling 1 1\n"
              "    R, 32-bit floating-point, sampling 1 1\n",
                "compression (type compression): zip, multi-scanline blocks",
                "dataWindow (type box2i): (0 0) - (3 2)",
                "displayWindow (type box2i): (0 0) - (3 2)",
                "lineOrder (type lineOrder): increasing y", "pixelAspectRatio (type float): 1",
                "screenWindowCenter (type v2f): (0 0)", "screenWindowWidth (type float): 1" } },
        { "two uint channels", plain, uints,
            { "Chan00, 32-bit unsigned integer", "Chan01, 32-bit unsigned integer" } },
        { "8-bit RGBA, half and PIZ", halfPiz, bytes,
            { "A, 16-bit floating-point", "R, 16-bit floating-point",
                "compression (type compression): piz" } },
        { "moved data window", moved, floats, { "dataWindow (type box2i): (10 20) - (13 22)" } },
    };
    test::TemporaryFolder folder;
    for (const auto& c : cases) {
        const auto path = folder / "file.exr";
        ASSERT_TRUE(c.writer.writeImage(c.image, path, ImageFormat::Exr)) << c.name;
        const ToolResult result = runTool(exrheader, path);
        EXPECT_EQ(result.exitCode, 0) << c.name << "\n" << result.output;
        for (const std::string& line : c.expected)
            EXPECT_NE(result.output.find(line), std::string::npos)
                << c.name << ": no \"" << line << "\" in\n"
                << result.output;
    }
}

TEST(ExternalTools, PngCheckAcceptsOurFiles)
{
    const std::string pngcheck = OV_PNGCHECK_PROGRAM;
    if (pngcheck.empty())
        GTEST_SKIP() << "pngcheck not found";

    // The kind counts bits per pixel: the 16-bit samples of the image are expected as 8-bit ones
    // in the file, so 3 channels give 24 bits.
    const struct {
        std::uint64_t channels;
        const char* kind;
    } cases[] = { { 1, "8-bit grayscale" }, { 2, "16-bit grayscale+alpha" }, { 3, "24-bit RGB" },
        { 4, "32-bit RGB+alpha" } };
    test::TemporaryFolder folder;
    for (const auto& c : cases) {
        // Width and height differ, so swapping them would show in the tool's output.
        Image<std::uint16_t> image(37, 21, 1, c.channels);
        for (std::uint64_t i = 0; i < image.getElementCount(); ++i)
            image.getData()[i] = static_cast<std::uint16_t>(i * 977);
        const auto path = folder / "file.png";
        ASSERT_TRUE(ImageWriterStb().writeImage(image, path, ImageFormat::Png));
        const ToolResult result = runTool(pngcheck, path);
        EXPECT_EQ(result.exitCode, 0) << result.output;
        EXPECT_NE(result.output.find("OK: "), std::string::npos) << result.output;
        EXPECT_NE(result.output.find(std::string("(37x21, ") + c.kind + ", non-interlaced"),
            std::string::npos)
            << result.output;
    }
}

} // namespace
} // namespace ov
