#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

namespace MIRAVEL::legacy::common {

/// The common start of the legacy texture-function files: signature, header
/// block, measured directions and texel resolution. Little-endian on disk.
/// A value.
struct BtfHeader {
    using Direction = std::pair<float, float>; ///< theta, phi in radians

    std::uint32_t headerSize = 272;
    std::uint32_t version = 3;
    std::array<char, 80> text1 {};
    std::array<char, 80> text2 {};
    std::array<char, 80> text3 {};
    float texelsPerMM = 1024.0f / 105.0f;
    std::array<float, 3> factors { 1.0f, 1.0f, 1.0f };
    std::uint32_t reservedWord = 0;
    std::string xml;
    std::vector<unsigned char> extra;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<Direction> views;
    std::vector<Direction> lights;
    std::vector<std::array<std::uint32_t, 3>> records;

    /// Signature, header block, directions, width and height, and the record
    /// list when the signature ends in 'R'. Throws std::runtime_error
    /// "Signature check failed: not a BTF file" (the stream back where the
    /// signature began) and the end-of-file errors of BinaryInput.h.
    void readSignatureAndHeader(std::istream& stream, const std::string& signature);
    /// The header block from `headerSize` to its end.
    void readHeaderBlock(std::istream& stream);
    /// The view list and the first non-empty light list; later light lists
    /// are read and dropped. Throws std::runtime_error "Non-finite view
    /// direction <i>" (or light) for an angle that is NaN or infinite.
    void readDirections(std::istream& stream);
};

} // namespace MIRAVEL::legacy::common
