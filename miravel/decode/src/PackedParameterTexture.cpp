/*
 * Assigns image channels to consecutive components of a texture array, four per layer, and writes
 * the GLSL defines that read them back. componentRange hands out half-open ranges from a shared
 * counter, and writeParameterDefines turns such ranges into text.
 */
#include <miravel/decode/PackedParameterTexture.h>

#include <boost/variant/get.hpp>

#include <algorithm>
#include <locale>
#include <ostream>
#include <sstream>
#include <string>

namespace MIRAVEL::decode {

// Without an image the range is empty and the counter stays put; writeParameterDefines skips empty
// ranges.
std::vector<int> componentRange(int& counter, const utils::Texture<float>* image)
{
    const int first = counter;
    if (image)
        counter += int(image->getChannels());
    return { first, counter };
}

void writeParameterDefines(
    const lumf::decoding::v1_9::detail::UniformMap& uniforms, std::ostream& out)
{
    static constexpr char letters[] = "xyzw";
    // A private stream keeps the caller's locale away from the numbers.
    std::ostringstream text;
    text.imbue(std::locale::classic());
    int lastLayer = -1;
    for (const auto& [name, value] : uniforms) {
        if (name.rfind("PARAM_", 0) != 0)
            continue;
        const auto* range = boost::get<std::vector<int>>(&value);
        if (!range || range->size() != 2 || (*range)[0] >= (*range)[1])
            continue;
        const int first = (*range)[0];
        const int last = (*range)[1];
        text << "#define " << name << ' ';
        if (last - first > 1)
            text << "vec" << (last - first);
        text << '(';
        // A range of 3 to 6 crosses a layer: vec3(v4_layer0.w, v4_layer1.x, v4_layer1.y).
        for (int k = first; k < last; ++k)
            text << (k > first ? ", " : "") << "v4_layer" << k / 4 << '.' << letters[k % 4];
        text << ")\n";
        lastLayer = std::max(lastLayer, (last - 1) / 4);
    }
    // Written even without parameters, as an empty macro, so shader code can still use the name.
    text << "#define readBrdfParams(UV)";
    for (int layer = 0; layer <= lastLayer; ++layer)
        text << " \\\n    vec4 v4_layer" << layer << " = texture(svbrdfTex, vec3(UV, " << layer
             << ".0));";
    text << '\n';
    out << text.str();
}

} // namespace MIRAVEL::decode
