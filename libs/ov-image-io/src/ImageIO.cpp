#include <ov/imageio/ImageIO.h>

#include <ov/image/ImageBase.h>
#include <ov/imageio/ImageReaderBPR.h>
#include <ov/imageio/ImageReaderOpenEXR.h>
#include <ov/imageio/ImageReaderStb.h>
#include <ov/imageio/ImageWriterBPR.h>
#include <ov/imageio/ImageWriterOpenEXR.h>
#include <ov/imageio/ImageWriterStb.h>

#include <exception>
#include <functional>
#include <string>

namespace ov {

namespace {

thread_local std::string lastReadFailure;

/// A fresh reader and the name its failures go under.
struct Candidate {
    const char* name;
    std::function<std::shared_ptr<ImageReader>()> make;
};

/// The candidates in probing order.
std::vector<Candidate> readerCandidates()
{
    return {
        { "stb", [] { return std::make_shared<ImageReaderStb>(); } },
        { "BPR",
            [] {
                auto reader = std::make_shared<ImageReaderBPR>();
                reader->setForceReadingAsNormRangeFloat(true);
                return reader;
            } },
        { "OpenEXR", [] { return std::make_shared<ImageReaderOpenEXR>(); } },
    };
}

/// Why `reader` returned false: the stb reader says why; the others
/// report failures by throwing.
std::string falseResultText(const ImageReader& reader)
{
    if (const auto* stb = dynamic_cast<const ImageReaderStb*>(&reader))
        return stb->getFailureText();
    return "no image read";
}

/// The first candidate for which `read` succeeds; a reader that fails or
/// throws counts as one that does not know the data, and its failure text
/// is kept for getLastImageReadFailure.
template <typename Read> std::shared_ptr<ImageReader> probe(Read read)
{
    std::string failures;
    const auto note = [&failures](const char* name, const std::string& text) {
        failures += (failures.empty() ? "" : "; ") + std::string(name) + ": " + text;
    };
    for (const Candidate& candidate : readerCandidates()) {
        try {
            std::shared_ptr<ImageReader> reader = candidate.make();
            if (read(*reader)) {
                lastReadFailure.clear();
                return reader;
            }
            note(candidate.name, falseResultText(*reader));
        } catch (const std::exception& e) {
            note(candidate.name, e.what());
        } catch (...) {
            note(candidate.name, "an exception of unknown type");
        }
    }
    lastReadFailure = std::move(failures);
    return nullptr;
}

std::shared_ptr<ImageBase> releaseFrom(const std::shared_ptr<ImageReader>& reader)
{
    if (!reader)
        return nullptr;
    return std::shared_ptr<ImageBase>(reader->releaseImage());
}

/// Writes with a fresh writer of type Writer; any failure gives false.
template <typename Writer, typename Target>
bool writeWith(const ImageBase& image, Target& target, ImageFormat format)
{
    try {
        Writer writer;
        return writer.writeImage(image, target, format);
    } catch (...) {
        return false;
    }
}

/// Offers the image to each writer in turn; the first that writes it ends
/// the search. Each writer writes only its own formats.
template <typename Target>
bool writeWithFirstWriter(const ImageBase& image, Target& target, ImageFormat format)
{
    return writeWith<ImageWriterStb>(image, target, format)
        || writeWith<ImageWriterBPR>(image, target, format)
        || writeWith<ImageWriterOpenEXR>(image, target, format);
}

} // namespace

std::shared_ptr<ImageReader> getImageReaderFor(const std::filesystem::path& path)
{
    return probe([&path](ImageReader& reader) { return reader.readFile(path); });
}

std::shared_ptr<ImageReader> getImageReaderFor(const std::uint8_t* data, std::size_t size)
{
    return probe([data, size](ImageReader& reader) { return reader.readMemory(data, size); });
}

std::shared_ptr<ImageBase> readImage(const std::filesystem::path& path)
{
    return releaseFrom(getImageReaderFor(path));
}

std::shared_ptr<ImageBase> readImage(const std::uint8_t* data, std::size_t size)
{
    return releaseFrom(getImageReaderFor(data, size));
}

std::string getLastImageReadFailure()
{
    return lastReadFailure;
}

bool writeImage(const ImageBase& image, const std::filesystem::path& path, ImageFormat format)
{
    return writeWithFirstWriter(image, path, format);
}

bool writeImage(const ImageBase& image, std::vector<std::uint8_t>& bytes, ImageFormat format)
{
    return writeWithFirstWriter(image, bytes, format);
}

} // namespace ov
