/*
 * Reads a car-paint BRDF from text into a CarPaintBrdf and a CarPaintColorTable. The first line
 * names the model and the lobe count; a chunk count and the chunks follow, stored as decimal text
 * or as raw doubles. One stream carries the read position through the helpers, so each must stop
 * exactly behind its own data. The first chunk fills the BRDF, the second and third go to the
 * table, and malformed input ends in an exception.
 */
#include <miravel/carpaint/CarPaintBrdfString.h>

#include <miravel/carpaint/CarPaintBrdf.h>
#include <miravel/carpaint/CarPaintColorTable.h>
#include <miravel/carpaint/CarPaintError.h>

#include <boost/algorithm/string/predicate.hpp>
#include <boost/format.hpp>

#include <cstdint>
#include <cstring>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace MIRAVEL::carpaint {

namespace {

using Error = CarPaintErrorOf<std::runtime_error>;

const char* const chunksError = "Error in BRDF parameter chunks";

struct Model {
    const char* prefix;
    std::uint32_t code;
};
constexpr Model models[] = { { "CARPAINT(", 0 }, { "M.KELD.V2(", 1 }, { "M.BRAMM.V1(", 2 } };

/// The remaining bytes of the stream.
std::uint64_t remaining(std::istringstream& in, const std::string& text)
{
    const auto position = in.tellg();
    // tellg gives -1 on a failed stream, which counts as nothing left.
    return position < 0 ? 0 : std::uint64_t(text.size()) - std::uint64_t(position);
}

template <typename T> T readRaw(std::istringstream& in)
{
    unsigned char bytes[sizeof(T)];
    if (!in.read(reinterpret_cast<char*>(bytes), sizeof(T)))
        throw Error(chunksError);
    std::uint64_t bits = 0;
    // The first byte read ends up lowest, so the data is little-endian whatever the host's byte
    // order: 01 02 00 00 gives 513.
    for (std::size_t i = sizeof(T); i-- > 0;)
        bits = (bits << 8) | bytes[i];
    if constexpr (sizeof(T) == 4) {
        return static_cast<T>(bits);
    } else {
        T value;
        std::memcpy(&value, &bits, sizeof(T));
        return value;
    }
}

std::vector<float> readRawChunk(std::istringstream& in, const std::string& text)
{
    const auto count = readRaw<std::uint32_t>(in);
    // Checked before the reserve, so a corrupt count cannot ask for gigabytes; the product is
    // taken in 64 bits and cannot wrap.
    if (std::uint64_t(count) * 8 > remaining(in, text))
        throw Error(chunksError);
    std::vector<float> values;
    values.reserve(count);
    for (std::uint32_t k = 0; k < count; ++k)
        values.push_back(float(readRaw<double>(in)));
    return values;
}

// Starts behind the opening bracket and consumes the closing one: "1,2.5)" gives { 1, 2.5 }. At
// least one number is required, so "()" throws.
std::vector<float> readTextChunk(std::istringstream& in, int chunk)
{
    std::vector<float> values;
    for (;;) {
        float value = 0.0f;
        in >> value;
        if (in.fail())
            throw Error(
                (boost::format("Error parsing BRDF chunk %d, index %d)") % chunk % values.size())
                    .str());
        values.push_back(value);
        char c = 0;
        in.get(c);
        if (in.fail())
            throw Error(
                (boost::format("Error parsing BRDF chunk %d, index %d)") % chunk % values.size())
                    .str());
        if (c == ')')
            return values;
        if (c != ',')
            throw Error((boost::format("Unexpected character %c in BRDF data (chunk %d, index %d)")
                % c % chunk % values.size())
                            .str());
    }
}

} // namespace

// Ignores the case of the prefix and whatever follows the number; `count` is written only on
// success.
bool parsePrefixedCount(const std::string& line, const std::string& prefix, int& count)
{
    if (!boost::algorithm::istarts_with(line, prefix, std::locale::classic()))
        return false;
    std::istringstream rest(line.substr(prefix.size()));
    rest.imbue(std::locale::classic());
    int value = 0;
    if (!(rest >> value))
        return false;
    count = value;
    return true;
}

void parseCarPaintBrdf(const std::string& text, CarPaintBrdf& brdf, CarPaintColorTable& table)
{
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    std::string line;
    std::getline(in, line);
    const Model* model = nullptr;
    int lobes = 0;
    for (const Model& candidate : models)
        if (parsePrefixedCount(line, candidate.prefix, lobes)) {
            model = &candidate;
            break;
        }
    if (!model || lobes < 0 || lobes > CarPaintBrdf::maxLobes)
        throw Error("Cannot understand carpaint BRDF");

    int chunkCount = 0;
    in >> chunkCount;
    char separator = 0;
    // Takes exactly one character without skipping white space, because the next byte is already
    // the mark of the first chunk.
    in.get(separator);
    // Chunks 0, 1 and 2 are indexed below without further checks.
    if (in.fail() || chunkCount < 3)
        throw Error(chunksError);

    std::vector<std::vector<float>> chunks;
    for (int i = 0; i < chunkCount; ++i) {
        char mark = 0;
        in.get(mark);
        // A 'T' is followed by four skipped bytes, and then by the mark that tells how the chunk
        // is stored.
        if (mark == 'T') {
            in.ignore(4);
            in.get(mark);
        }
        if (in.fail())
            throw Error(chunksError);
        if (mark == 'B')
            chunks.push_back(readRawChunk(in, text));
        else if (mark == '(')
            chunks.push_back(readTextChunk(in, i));
        else
            throw Error(chunksError);
        in.get(separator);
        // The last separator may be missing at the end of the text.
        in.clear();
    }

    const std::vector<float>& first = chunks[0];
    // Two values and then three per lobe: 2 lobes need 8 floats, with lobe 1 at indices 5 to 7.
    if (first.size() != std::size_t(3 * lobes + 2))
        throw Error("First parameter chunk of car paint BRDF has wrong size");
    brdf.model = model->code;
    brdf.lobeCount = lobes;
    brdf.eta = first[0];
    brdf.diffuse = first[1];
    if (brdf.model != 2)
        for (int k = 0; k < lobes; ++k)
            brdf.lobes[k] = { first[2 + 3 * k], first[3 + 3 * k], first[4 + 3 * k] };
    table.setFromParameterChunks(chunks[1], chunks[2]);
}

} // namespace MIRAVEL::carpaint
