/*
 * Measures the bytes left in a stream and rejects an announced item count that cannot fit in them.
 */
#include <miravel/legacy/BinaryInput.h>

#include <limits>

namespace MIRAVEL::legacy::common {

std::uint64_t remainingBytes(std::istream& stream)
{
    const std::streampos position = stream.tellg();
    if (position < 0)
        return 0;
    stream.seekg(0, std::ios::end);
    const std::streampos end = stream.tellg();
    stream.seekg(position);
    return end > position ? static_cast<std::uint64_t>(end - position) : 0;
}

void requireBytes(
    std::istream& stream, std::uint64_t count, std::uint64_t itemSize, const char* what)
{
    const std::uint64_t remaining = remainingBytes(stream);
    // Dividing avoids the overflow that count * itemSize could hit. With 20 bytes left and 12-byte
    // items the limit is 1, so a count of 2 throws.
    if (itemSize != 0 && count > remaining / itemSize)
        throw std::runtime_error(std::string(what) + ": " + std::to_string(count) + " items of "
            + std::to_string(itemSize) + " bytes exceed the " + std::to_string(remaining)
            + " bytes left in the file");
}

} // namespace MIRAVEL::legacy::common
