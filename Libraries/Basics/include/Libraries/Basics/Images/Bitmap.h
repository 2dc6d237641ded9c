#pragma once

#include <cstdint>
#include <filesystem>

struct FIBITMAP;

namespace Libraries::Basics::Images {

/// A pixel; each component is meant in 0 to 255, and only its low byte
/// reaches a pixel.
struct Color {
    std::int32_t r = 0;
    std::int32_t g = 0;
    std::int32_t b = 0;
    std::int32_t a = 0;

    friend bool operator==(const Color&, const Color&) = default;
};

/// An 8-bit RGBA picture held by the picture library, with file loading and
/// saving, rescaling with letterboxing and pixel access. Pixel (x, y) with
/// y = 0 is scanline 0; the program keeps the top row there, so callers flip
/// after load and around save. Every operation on an empty bitmap does
/// nothing or returns zero, except save, which fails. Not copyable; shared
/// through std::shared_ptr; one thread at a time.
class Bitmap final {
public:
    Bitmap() = default;
    ~Bitmap();
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    /// Replaces the content with the picture file, its format taken from the
    /// content, else from the name. Throws FilesystemException code 1 (file
    /// not found) or 5 (not readable), FileFormatException "File is not a
    /// valid image file" or "The image format is not supported". The bitmap
    /// is empty after a failure.
    void load(const std::filesystem::path& path);
    /// Writes the picture in the format of the file name's extension, through
    /// a temporary file renamed over `path` once it is complete. Throws
    /// FileFormatException "File is not a valid image file" or "The image
    /// format is not supported", FilesystemException code 6 (not writable,
    /// also for an empty bitmap); an existing file then stays as it was.
    void save(const std::filesystem::path& path) const;
    /// Replaces the content with a transparent black 32-bit picture. Throws
    /// InternalException "Error while allocating <w> x <h> bitmap".
    void allocate(int width, int height);
    /// Bicubic resampling to width x height; with `keepAspect` the picture
    /// keeps its proportions and is centred on a transparent canvas of the
    /// requested size. Throws InternalException "Error while rescaling bitmap
    /// to <w> x <h>" or "Error while enlarging bitmap to <w> x <h>".
    void rescale(int width, int height, bool keepAspect);
    void flipVertical();

    unsigned getWidth() const;
    unsigned getHeight() const;
    /// All components 0 for an empty bitmap or a pixel outside it.
    Color getPixel(unsigned x, unsigned y) const;
    void setPixel(unsigned x, unsigned y, const Color& color);
    /// The picture library reports red, green, blue with alpha (a 32-bit
    /// picture whose alpha is not 255 everywhere).
    bool hasAlpha() const;

private:
    void reset(FIBITMAP* bitmap = nullptr);

    FIBITMAP* m_bitmap = nullptr;
};

} // namespace Libraries::Basics::Images
