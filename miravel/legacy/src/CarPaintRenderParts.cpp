/*
 * Supplies a renderer with what it needs to draw a car paint: uniforms, up to four textures and
 * the shader source. The back-end number decides the form of each. Back ends 2 and 3 count as
 * reduced and get 8-bit copies of the colour, flake and light tables together with the uniforms
 * needed to decode them, while the others get half-float images. The synthesis texture is made of
 * bytes for every back end. Uniforms come partly from setUniforms and partly from getTexture, so a
 * renderer needs both calls. Shader source exists for back end 1 alone.
 */
#include <miravel/legacy/CarPaintReader.h>

#include "GlEnums.h"

#include <miravel/carpaint/FlakePacking.h>
#include <miravel/legacy/ImageSize.h>
#include <miravel/legacy/LegacyShaderCode.h>

#include <ov/base/Error.h>

#include <boost/variant/apply_visitor.hpp>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <stdexcept>

namespace MIRAVEL::legacy::btfdecode {

namespace {

using Failure = ov::ErrorOf<std::runtime_error>;

/// The GLSL program supplies three lobes in its reduced back ends.
constexpr int reducedLobes = 3;
/// The 8-bit copies of the reduced back ends.
constexpr float colourByteScale = 84.99991f;
// The flake bytes are encoded with these limits and the same two values go out as btf_min and
// btf_max, so both uses must change together.
constexpr float flakeMinimum = -0.03f;
constexpr float flakeMaximum = 1.5f;

bool reduced(RenderBackEnd backEnd)
{
    return backEnd == 2 || backEnd == 3;
}

std::vector<int> intPair(std::uint64_t a, std::uint64_t b)
{
    return { int(a), int(b) };
}

// A flake record without patches has a patch size of zero; the quotient is then zero instead of a
// division fault.
std::uint64_t over(std::uint64_t a, std::uint64_t b)
{
    return b == 0 ? 0 : a / b;
}

/// The uniforms the flake texture builders write, moved into the legacy map.
void takeUniforms(const carpaint::UniformMap& from, UniformMap& into)
{
    // Visiting the variant stores each value under its concrete type. The name is captured through
    // an initializer because lambdas cannot capture structured bindings directly before C++20. A
    // name already in the target map is overwritten.
    for (const auto& [name, value] : from)
        boost::apply_visitor([&into, &name = name](const auto& v) { into[name] = v; }, value);
}

void lobeLists(const carpaint::CarPaintBrdf& brdf, UniformMap& uniforms)
{
    // The clamp keeps the loop inside the lobe array whatever count the paint carries. The three
    // lists have equal length, and entry l of each belongs to the same lobe.
    const int count = std::clamp(brdf.lobeCount, 0, carpaint::CarPaintBrdf::maxLobes);
    std::vector<float> coefficients;
    std::vector<float> f0s;
    std::vector<float> spreads;
    for (int l = 0; l < count; ++l) {
        coefficients.push_back(brdf.lobes[l].weight);
        spreads.push_back(brdf.lobes[l].roughness);
        f0s.push_back(brdf.lobes[l].f0);
    }
    uniforms["CT_coeffs"] = coefficients;
    uniforms["CT_F0s"] = f0s;
    uniforms["CT_spreads"] = spreads;
}

/// Distance of the first two view points, 1 for fewer than two views.
float viewPointDistance(const carpaint::FlakeBtf& flakes)
{
    // Two points take four floats, so the list length is tested as well as the view count.
    if (flakes.viewCount() < 2 || flakes.m_viewPoints.size() < 4)
        return 1.0f;
    const float du = flakes.m_viewPoints[2] - flakes.m_viewPoints[0];
    const float dv = flakes.m_viewPoints[3] - flakes.m_viewPoints[1];
    return std::sqrt(du * du + dv * dv);
}

float viewPolarDistance(const carpaint::FlakeBtf& flakes)
{
    if (flakes.viewCount() < 2)
        return 1.0f;
    // The polar angle comes from the z component of a unit direction. Rounding can push z slightly
    // past 1, where acos would give NaN, hence the clamp.
    const auto polar = [&flakes](std::size_t i) {
        return std::acos(std::clamp(flakes.m_viewDirections[3 * i + 2], -1.0f, 1.0f));
    };
    return polar(1) - polar(0);
}

/// A byte image of the same texels as `image`, each value mapped by `byte`.
template <typename Map>
utils::Texture<std::uint8_t> byteCopy(const utils::Texture<Imath::half>& image,
    std::uint64_t height, std::uint64_t channels, Map byte)
{
    // The height is given by the caller, so a table of several slices can be laid out as one tall
    // image: 64 rows in 4 slices become 256 rows. Source and copy each use their own channel
    // stride, so channels beyond the requested number are dropped.
    utils::Texture<std::uint8_t> copy(dimensionsOf(image.getWidth(), height, 1, channels));
    const std::uint64_t texels = image.getWidth() * height;
    for (std::uint64_t t = 0; t < texels; ++t)
        for (std::uint64_t c = 0; c < channels; ++c)
            copy.getData()[t * channels + c]
                = byte(float(image.getData()[t * image.getChannels() + c]));
    return copy;
}

/// `table` (one slice deep) made two equal slices deep.
void repeatSingleSlice(utils::Texture<Imath::half>& table)
{
    // The copy is taken first because the resized table is then refilled from it.
    const utils::Texture<Imath::half> slice = table;
    table.resize(dimensionsOf(slice.getWidth(), slice.getHeight(), 2, slice.getChannels()));
    for (std::uint64_t z = 0; z < 2; ++z)
        for (std::uint64_t y = 0; y < slice.getHeight(); ++y)
            for (std::uint64_t x = 0; x < slice.getWidth(); ++x)
                for (std::uint64_t c = 0; c < slice.getChannels(); ++c)
                    table(x, y, z, c) = slice(x, y, 0, c);
}

} // namespace

void cpa::setUniforms(UniformMap& uniforms, RenderBackEnd backEnd) const
{
    const carpaint::CarPaintBrdf& brdf = m_paint.m_brdf;
    const carpaint::FlakeBtf& flakes = m_paint.m_flakes;
    if (backEnd < 0 || backEnd > 5)
        throw Failure("Not implemented yet");
    uniforms["IOR"] = brdf.eta;
    uniforms["CT_diffuse"] = brdf.diffuse;
    // Back end 5 takes only the two values above.
    if (backEnd == 5)
        return;
    lobeLists(brdf, uniforms);
    uniforms["btf_num_light_dirs"] = int(flakes.lightCount());
    uniforms["btf_num_view_dirs"] = int(flakes.viewCount());
    // The synthesis size is passed on in whole patches: a width of 1024 with patches 64 wide gives
    // 16.
    uniforms["btf_synth_size"] = intPair(over(flakes.m_synthWidth, flakes.m_patchWidth),
        over(flakes.m_synthHeight, flakes.m_patchHeight));
    uniforms["brdf_scale"] = m_settings.m_brdfScale;
    uniforms["flake_scale"] = m_settings.m_flakeScale;
    uniforms["btf_view_parab_dist"] = viewPointDistance(flakes);
    if (reduced(backEnd)) {
        // A differing lobe count is reported but does not stop the call; the lists written above
        // keep their real length.
        if (brdf.lobeCount != reducedLobes)
            std::cerr << "error: CPA BRDF has " << brdf.lobeCount << " lobes, but only "
                      << reducedLobes << " are supported." << std::endl;
        return;
    }
    uniforms["btf_patch_size"] = intPair(flakes.m_patchWidth, flakes.m_patchHeight);
    uniforms["btf_rough_scale"] = flakes.m_roughScale;
    uniforms["btf_spatial_scale"] = flakes.m_spatialScale;
    uniforms["hue_rot"] = m_settings.m_hueRotation;
    uniforms["clearcoat_scale"] = m_settings.m_clearCoatScale;
    uniforms["btf_flake_boost"] = m_settings.m_flakeBoost ? 1 : 0;
    // The polar distance is published only for paints that account for foreshortening.
    if (flakes.m_foreshortening)
        uniforms["btf_view_polar_dist"] = viewPolarDistance(flakes);
    uniforms["btf_lightsigma_sqr"] = m_settings.m_lightSigma * m_settings.m_lightSigma;
}

int cpa::numTextures(RenderBackEnd backEnd) const
{
    // Without flakes, back end 3 needs just the colour table, which is index 0.
    if (backEnd == 3 && m_paint.m_flakes.hasNoFlakes())
        return 1;
    return 4;
}

void cpa::getTexture(
    int index, RenderBackEnd backEnd, DecodedTexture& texture, UniformMap& uniforms) const
{
    // This check leaves 3 as the only index that reaches the default branch below.
    if (index < 0 || index > 3)
        throw ov::ErrorOf<std::out_of_range>("car-paint texture index out of range");
    texture.wrapS = texture.wrapT = gl::clampToEdge;
    texture.isArray = false;
    // The caller may pass a texture that was filled before, so old byte images are removed. Index
    // 1 leaves the half images to the patch packer; the other branches start with exactly one.
    texture.byteImages.clear();
    if (index != 1)
        texture.halfImages.resize(1);
    const carpaint::FlakeBtf& flakes = m_paint.m_flakes;
    carpaint::UniformMap builderUniforms;

    switch (index) {
    case 0: {
        texture.name = "BRDFcolors";
        utils::Texture<Imath::half>& table = texture.halfImages.front();
        m_paint.m_colorTable.toHalfTexture(table, false);
        if (reduced(backEnd)) {
            texture.minFilter = texture.magFilter = gl::nearest;
            // The slices are stacked into one tall image, and the slice count goes out as a
            // uniform so that they can be told apart. The conversion cuts off the fraction: 1
            // becomes 84 and 3 becomes 254.
            texture.byteImages.push_back(byteCopy(table, table.getHeight() * table.getDepth(),
                table.getChannels(), [](float v) { return std::uint8_t(v * colourByteScale); }));
            uniforms["BRDFcolors_phid_slices"] = float(table.getDepth());
            // The reference to the table points into this list, so the list is emptied only after
            // the last use of the table.
            texture.halfImages.clear();
        } else {
            texture.minFilter = texture.magFilter = gl::linear;
            texture.wrapR = gl::repeat;
            // The renderer makes a 2D texture of a picture one slice deep,
            // which the code's sampler3D cannot read; two equal slices read
            // the same under linear filtering with repeat along r.
            if (table.getDepth() == 1)
                repeatSingleSlice(table);
        }
        break;
    }
    case 1: {
        texture.name = "BTFpatches";
        carpaint::packFlakePatches(flakes, texture.halfImages, 0.0f, true, false, false,
            reduced(backEnd), -1, builderUniforms);
        // The reduced form hands over a single byte image made from the first half image, so its
        // filter does without mip levels.
        texture.minFilter = reduced(backEnd) ? gl::nearest : gl::nearestMipmapLinear;
        texture.magFilter = gl::nearest;
        if (reduced(backEnd)) {
            uniforms["btf_min"] = flakeMinimum;
            uniforms["btf_max"] = flakeMaximum;
            const utils::Texture<Imath::half>& first = texture.halfImages.front();
            texture.byteImages.push_back(byteCopy(first, first.getHeight(),
                std::min<std::uint64_t>(first.getChannels(), 3), [](float v) {
                    // The value is mapped to 0..1 and its square root is stored, which gives dark
                    // flakes finer steps. A value of 0 gives 0.03 / 1.53 = 0.0196, root 0.14, byte
                    // 36. Reading it back takes the square first and then the range.
                    const float unit = std::clamp(
                        (v - flakeMinimum) / (flakeMaximum - flakeMinimum), 0.0f, 1.0f);
                    return std::uint8_t(std::floor(std::sqrt(unit) * 255.0f + 0.5f));
                }));
            texture.halfImages.clear();
        }
        break;
    }
    case 2: {
        texture.name = "BTFsynth";
        utils::Texture<unsigned char> synthesis;
        carpaint::synthesizeFlakeTexture(flakes, synthesis, 0.0f, false, false, builderUniforms);
        texture.byteImages.push_back(std::move(synthesis));
        // The one half image prepared above is not used for this texture.
        texture.halfImages.clear();
        texture.minFilter = texture.magFilter = gl::nearest;
        break;
    }
    default:
        texture.name = "BTFLightIndicesAndWeights";
        lightInterpolationTexture(backEnd, texture);
        texture.minFilter = texture.magFilter = gl::nearest;
        break;
    }
    // This runs after the branches, so where names coincide the value from a builder replaces the
    // one already in the map.
    takeUniforms(builderUniforms, uniforms);
    if (backEnd == 0)
        texture.name += "Sampler";
}

// The texture must arrive with one half image in its list, as getTexture prepares it for this
// index.
void cpa::lightInterpolationTexture(RenderBackEnd backEnd, DecodedTexture& texture) const
{
    const utils::ScatteredDataInterpolator& grid = m_paint.m_flakes.m_lightInterpolator;
    const auto n = std::uint64_t(std::max(grid.resolution, 0));
    std::vector<float> indices;
    std::vector<float> weights;
    grid.toFloatTables(indices, weights);
    utils::Texture<Imath::half>& image = texture.halfImages.front();
    // The n by n grid is stored twice, one above the other: rows 0 to n - 1 hold the three indices
    // of each cell, rows n to 2n - 1 their weights. Halves represent whole numbers exactly up to
    // 2048.
    image.resize(dimensionsOf(n, 2 * n, 1, 3));
    for (std::uint64_t r = 0; r < n; ++r)
        for (std::uint64_t c = 0; c < n; ++c)
            for (std::uint64_t k = 0; k < 3; ++k) {
                const std::uint64_t cell = (r * n + c) * 3 + k;
                image(c, r, 0, k) = Imath::half(indices[cell]);
                image(c, r + n, 0, k) = Imath::half(weights[cell]);
            }
    if (!reduced(backEnd))
        return;
    // Bytes cannot hold an index above 255, so it is split over two blocks of rows, low byte
    // first, and the weights form a third. Index 300 is stored as 44 and 1, since 1 * 256 + 44 =
    // 300; a weight of 0.5 becomes 127.
    utils::Texture<std::uint8_t> bytes(dimensionsOf(n, 3 * n, 1, 3));
    for (std::uint64_t r = 0; r < n; ++r)
        for (std::uint64_t c = 0; c < n; ++c)
            for (std::uint64_t k = 0; k < 3; ++k) {
                const std::uint64_t cell = (r * n + c) * 3 + k;
                // Negative indices become 0, because converting a negative float to an unsigned
                // integer is undefined.
                const auto index = std::uint32_t(std::max(indices[cell], 0.0f));
                bytes(c, r, 0, k) = std::uint8_t(index & 0xFF);
                bytes(c, r + n, 0, k) = std::uint8_t((index >> 8) & 0xFF);
                bytes(c, r + 2 * n, 0, k)
                    = std::uint8_t(std::clamp(weights[cell], 0.0f, 1.0f) * 255.0f);
            }
    texture.byteImages.push_back(std::move(bytes));
    texture.halfImages.clear();
}

std::string cpa::shaderCode(RenderBackEnd backEnd) const
{
    switch (backEnd) {
    case 0:
        throw Failure("RENDER_CGFX not supported");
    case 1:
        break;
    case 2:
        throw Failure("RENDER_WEBGL not supported");
    default:
        // No car-paint code exists for the other back ends.
        throw Failure("Not implemented yet");
    }
    std::string code;
    // The define must stand ahead of the prelude and the main code, since the preprocessor applies
    // it only to the text that follows.
    if (m_paint.m_flakes.m_synthWidth < 2)
        code += "#define NO_FLAKES\n";
    code += legacyShaderPrelude();
    code += carPaintShaderMain();
    return code;
}

} // namespace MIRAVEL::legacy::btfdecode
