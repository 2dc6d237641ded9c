#pragma once

#include <ov/base/Export.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

/// Standard padded base64 (RFC 4648 alphabet "A-Za-z0-9+/", "=" padding, no
/// line breaks), used for raw byte data in option texts.
namespace ov {

OV_BASE_EXPORT std::string encode_base64(const std::vector<std::uint8_t>& bytes);
OV_BASE_EXPORT std::string encode_base64(const std::vector<std::byte>& bytes);

/// Decodes base64 text. Carriage returns and line feeds anywhere are ignored,
/// padding may be complete, partial or missing, and bits left over after the
/// last whole byte are dropped. "=" is accepted only as trailing padding.
/// Malformed text (other characters, a lone final character of a quantum,
/// misplaced or surplus "=") gives an empty optional; nothing is thrown.
OV_BASE_EXPORT std::optional<std::vector<std::uint8_t>> decode_base64_to_uint8(
    const std::string& text);
OV_BASE_EXPORT std::optional<std::vector<std::byte>> decode_base64_to_bytes(
    const std::string& text);

} // namespace ov
