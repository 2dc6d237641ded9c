/*
 * Turns a measured tone curve, text lines of a level and three outputs, into a half-float lookup
 * image that answers the inverse question: which level gives a wanted output. The built-in table
 * runs line by line through the parser, its outputs are gathered per channel, and the lookup
 * samples the range from 0 to the largest of them. That maximum is returned because it sets the
 * scale of the lookup's axis.
 */
#include "ToneCurveTable.h"

#include <miravel/mview/ToneCurve.h>

#include <miravel/utils/SplitString.h>

#include <ov/image/Image.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <sstream>

namespace MIRAVEL::mview {

namespace {

// White space and at most one "+" before the number, as the integer
// parser of the utilities reads them.
const char* skipLead(const char* first, const char* last)
{
    bool plus = false;
    while (first != last) {
        if (std::isspace(static_cast<unsigned char>(*first)))
            ++first;
        else if (*first == '+' && !plus) {
            plus = true;
            ++first;
        } else
            break;
    }
    return first;
}

// The whole field has to be a number: "12x" and a value out of range fail, while "+-5" reads as
// -5. On "12x" the value has already become 12, which is why the caller parses into locals.
template <typename T> bool parseWhole(const std::string& field, T& value)
{
    const char* last = field.data() + field.size();
    const char* first = skipLead(field.data(), last);
    if (first == last || *first == '+')
        return false;
    const auto [end, error] = std::from_chars(first, last, value);
    return error == std::errc() && end == last;
}

} // namespace

bool parseToneCurveLine(const std::string& line, const std::string& separators, int& level,
    std::array<float, 3>& values)
{
    const std::vector<std::string> fields = MIRAVEL::utils::splitString(line, separators);
    if (fields.size() != 4)
        return false;
    int parsedLevel = 0;
    std::array<float, 3> parsed {};
    if (!parseWhole(fields[0], parsedLevel))
        return false;
    for (std::size_t i = 0; i < 3; ++i)
        if (!parseWhole(fields[i + 1], parsed[i]))
            return false;
    level = parsedLevel;
    values = parsed;
    return true;
}

void buildToneCurveLUT(
    ov::Image<Imath::half>& image, const std::vector<std::vector<float>>& channels, float maximum)
{
    constexpr std::uint64_t kSize = 2048;
    image.resize({ kSize, 1, 1, channels.size() });
    for (std::uint64_t i = 0; i < kSize; ++i) {
        const float wanted = static_cast<float>(i) / static_cast<float>(kSize - 1) * maximum;
        for (std::size_t j = 0; j < channels.size(); ++j) {
            const std::vector<float>& v = channels[j];
            if (v.empty())
                continue;
            const std::size_t n = v.size();
            std::size_t lo = 0;
            // The outputs must ascend for the binary search, and the test against v[0] keeps the
            // subtraction of 1 from wrapping around. With v = {0, 1, 4, 9} and 5 wanted,
            // upper_bound finds index 3, so lo is 2 and the entry 2/3.
            if (wanted >= v[n - 1])
                lo = n - 1;
            else if (wanted >= v[0])
                // The last level whose output is not above the wanted one.
                lo = static_cast<std::size_t>(
                         std::upper_bound(v.begin(), v.end(), wanted) - v.begin())
                    - 1;
            const float fraction
                = n > 1 ? static_cast<float>(lo) / static_cast<float>(n - 1) : 0.0f;
            image(i, 0, 0, j) = Imath::half(std::clamp(fraction, 0.0f, 1.0f));
        }
    }
}

float buildBuiltInToneCurveLUT(ov::Image<Imath::half>& image)
{
    std::vector<std::vector<float>> channels(3);
    float maximum = 0.0f;
    std::istringstream table(kToneCurveTable);
    std::string line;
    while (std::getline(table, line)) {
        int level = 0;
        std::array<float, 3> values {};
        // Lines that do not parse are skipped. The level is checked but not stored, so a row's
        // position decides its level.
        if (!parseToneCurveLine(line, " \t", level, values))
            continue;
        for (std::size_t j = 0; j < 3; ++j) {
            channels[j].push_back(values[j]);
            maximum = std::max(maximum, values[j]);
        }
    }
    buildToneCurveLUT(image, channels, maximum);
    return maximum;
}

} // namespace MIRAVEL::mview
