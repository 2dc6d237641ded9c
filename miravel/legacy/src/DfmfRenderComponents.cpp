/*
 * Packs the loaded factors into textures and uniforms for rendering. Angular rows are resampled
 * from the measured directions onto a regular grid of light and view texels, while spatial rows
 * are copied unchanged; both put four components into the channels of a pixel. getTexture picks
 * the content by index and sets filtering and wrapping, and setUniforms passes on the counts and
 * tile layout. All of this uses the blocks, direction tables and component counts that read
 * prepares, so loading comes first.
 */
#include <miravel/legacy/DfmfReader.h>
#include <miravel/legacy/ImageSize.h>

#include "GlEnums.h"

#include <miravel/legacy/LegacyShaderCode.h>
#include <miravel/utils/UsableComponents.h>

#include <cmath>
#include <iostream>
#include <stdexcept>

namespace MIRAVEL::legacy::btfdecode {

namespace {

constexpr int normalMapIndex = 8;

// Four components share one tile and the tiles form a square: 36 components give 9 groups and 3
// tiles per side, 100 give 25 groups and 5 per side. Other counts round down.
std::uint32_t tilesPerSide(std::uint32_t components)
{
    return static_cast<std::uint32_t>(std::floor(std::sqrt(double(components / 4))));
}
} // namespace

// Indices 0 to 5 are the angular and spatial factors; index 6 is the synthesis map, which back
// ends 2 and 3 do not count and warn about instead.
int dfmf::numTextures(RenderBackEnd backEnd) const
{
    if (!hasSynthMap())
        return 6;
    if (backEnd == 2 || backEnd == 3) {
        std::cerr << "warning: Synth map not supported.\n";
        return 6;
    }
    return 7;
}

// Each layer stands for one light direction, and inside it each n x n tile spans the view
// directions for four components. With n = 8 and 36 components there are 3 x 3 tiles, so the image
// is 24 x 24 with 64 layers. Component 21 falls in group 5, channel 1; group 5 is row 1, column 2,
// so its tile starts at x = 16, y = 8.
void dfmf::angularTexture(int band, RenderBackEnd backEnd, utils::Texture<Imath::half>& image) const
{
    const std::uint32_t n = angularResolution;
    const std::uint32_t components = band == 0 ? renderComponentsY : 4;
    const std::uint32_t t = std::max<std::uint32_t>(tilesPerSide(components), band == 0 ? 0 : 1);
    const std::uint64_t side = std::uint64_t(n) * t;
    image.resize(dimensionsOf(side, side, std::uint64_t(n) * n, 4));
    const FactorBlock& block = blocks[band];
    const std::uint64_t viewCount = header.views.size();
    const std::uint64_t lightCount = header.lights.size();
    for (std::uint32_t i = 0; i < n; ++i)
        for (std::uint32_t j = 0; j < n; ++j) {
            int il[3];
            float wl[3];
            lookupDirection(
                lightTable, (float(j) + 0.5f) / float(n), (float(i) + 0.5f) / float(n), il, wl, 1);
            float lightFactor = 1.0f;
            if (backEnd == 4) {
                // Undoes the parabolic map to get the cosine of the light's polar angle, then
                // divides by it: x = 0.5, y = 0 gives z = 0.75 / 1.25 = 0.6 and a factor of about
                // 1.67. At z = 0 the factor is 0, which avoids a division by zero.
                const float x = 2.0f * (float(j) + 0.5f) / float(n) - 1.0f;
                const float y = 2.0f * (float(i) + 0.5f) / float(n) - 1.0f;
                const float z = (1.0f - x * x - y * y) / (1.0f + x * x + y * y);
                lightFactor = z == 0.0f ? 0.0f : 1.0f / z;
            }
            const std::uint64_t layer = std::uint64_t(i) * n + j;
            for (std::uint32_t q = 0; q < n; ++q)
                for (std::uint32_t k = 0; k < n; ++k) {
                    int iv[3];
                    float wv[3];
                    lookupDirection(viewTable, (float(k) + 0.5f) / float(n),
                        (float(q) + 0.5f) / float(n), iv, wv, 1);
                    for (std::uint32_t r = 0; r < t; ++r)
                        for (std::uint32_t c = 0; c < t; ++c) {
                            const std::uint64_t group = std::uint64_t(r) * t + c;
                            float sum[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
                            for (int a = 0; a < 3; ++a) {
                                // A vertex index outside the measured directions is skipped, and
                                // its weight is dropped without rescaling the others.
                                if (iv[a] < 0 || std::uint64_t(iv[a]) >= viewCount)
                                    continue;
                                for (int b = 0; b < 3; ++b) {
                                    if (il[b] < 0 || std::uint64_t(il[b]) >= lightCount)
                                        continue;
                                    const std::uint64_t pair
                                        = std::uint64_t(iv[a]) * lightCount + std::uint64_t(il[b]);
                                    const Imath::half* row
                                        = block.a.data() + pair * block.components;
                                    for (std::uint64_t ch = 0; ch < 4; ++ch) {
                                        // A row may end inside a group, for example when a U block
                                        // keeps 2 components; the channels beyond its end stay 0.
                                        const std::uint64_t component = 4 * group + ch;
                                        if (component < block.components)
                                            sum[ch] += wv[a] * wl[b] * float(row[component]);
                                    }
                                }
                            }
                            const std::uint64_t x = std::uint64_t(c) * n + k;
                            const std::uint64_t y = std::uint64_t(r) * n + q;
                            Imath::half* pixel = image.texel(x, y, layer);
                            for (int ch = 0; ch < 4; ++ch)
                                pixel[ch] = Imath::half(sum[ch] * lightFactor);
                        }
                }
        }
}

// Four components share a slice, so 36 usable ones give 9 slices. Without a synthesis map a slice
// is the whole surface; with one, each tile gets its own run of slices, so filtering inside a
// slice cannot reach a neighbouring tile of the sheet.
void dfmf::spatialTexture(int band, utils::Texture<Imath::half>& image) const
{
    const FactorBlock& block = blocks[band];
    const std::uint64_t requested = band == 0 ? renderComponentsY : 4;
    const std::uint64_t usable = utils::usableComponents(block.components, requested);
    const std::uint64_t layers = usable / 4;
    const std::uint64_t w = header.width;
    const std::uint64_t h = header.height;
    if (!hasSynthMap()) {
        image.resize(dimensionsOf(w, h, layers, 4));
        for (std::uint64_t z = 0; z < layers; ++z)
            for (std::uint64_t y = 0; y < h; ++y)
                for (std::uint64_t x = 0; x < w; ++x) {
                    const Imath::half* row = block.b.data() + (y * w + x) * block.components;
                    Imath::half* pixel = image.texel(x, y, z);
                    for (int ch = 0; ch < 4; ++ch)
                        pixel[ch] = row[4 * z + ch];
                }
        return;
    }
    const auto tw = std::uint64_t(metadata.tileWidth);
    const auto th = std::uint64_t(metadata.tileHeight);
    const std::uint64_t tilesX = metadata.numTilesX;
    const std::uint64_t tiles = tilesX * metadata.numTilesY;
    image.resize(dimensionsOf(tw, th, layers * tiles, 4));
    for (std::uint64_t tile = 0; tile < tiles; ++tile) {
        const std::uint64_t x0 = tw * (tile % tilesX);
        const std::uint64_t y0 = th * (tile / tilesX);
        for (std::uint64_t z = 0; z < layers; ++z)
            for (std::uint64_t y = 0; y < th; ++y)
                for (std::uint64_t x = 0; x < tw; ++x) {
                    const Imath::half* row
                        = block.b.data() + ((y0 + y) * w + x0 + x) * block.components;
                    // The slices of one tile lie together: with 9 layers, layer 4 of tile 2 is
                    // slice 2 * 9 + 4 = 22.
                    Imath::half* pixel = image.texel(x, y, tile * layers + z);
                    for (int ch = 0; ch < 4; ++ch)
                        pixel[ch] = row[4 * z + ch];
                }
    }
}

void dfmf::getTexture(
    int index, RenderBackEnd backEnd, DecodedTexture& texture, UniformMap& /*uniforms*/)
{
    // Handled before texture is touched, so the caller's object stays as it was. This index
    // delivers no image, and a perturbationSize of 1 or more throws.
    if (index == normalMapIndex) {
        if (metadata.perturbationSize >= 1)
            throw std::runtime_error("SGLIB_DFMF_TEXID_NORMAL_MAP not supported");
        return;
    }
    texture.minFilter = gl::linear;
    texture.magFilter = gl::linear;
    texture.isArray = false;
    texture.wrapS = texture.wrapT = texture.wrapR = gl::clampToEdge;
    texture.halfImages.assign(1, {});
    texture.byteImages.clear();
    utils::Texture<Imath::half>& image = texture.halfImages.front();
    static const char* const names[7]
        = { "AngularComponentsY", "AngularComponentsU", "AngularComponentsV", "SpatialComponentsY",
              "SpatialComponentsU", "SpatialComponentsV", "SynthMap" };
    if (index < 0 || index > 6 || (index == 6 && !hasSynthMap()))
        return;
    texture.name = names[index];
    if (backEnd == 0 && index == 0)
        texture.name += "Sampler";
    if (index < 3) {
        angularTexture(index, backEnd, image);
    } else if (index < 6) {
        spatialTexture(index - 3, image);
        texture.minFilter = gl::linearMipmapLinear;
        texture.wrapS = texture.wrapT = gl::repeat;
        // The spatial Y factor counts as an array even with a single slice, while U and V do so
        // only when their depth exceeds 1.
        texture.isArray = index == 3 || image.getDepth() > 1;
    } else {
        const utils::Texture<unsigned char>& map = metadata.synthMap;
        image.resize(dimensionsOf(map.getWidth(), map.getHeight(), 1, 1));
        for (std::uint64_t y = 0; y < map.getHeight(); ++y)
            for (std::uint64_t x = 0; x < map.getWidth(); ++x)
                *image.texel(x, y, 0) = Imath::half(float(*map.texel(x, y, 0)));
        // Tile numbers must not be blended: halfway between tiles 2 and 6, linear filtering would
        // give 4, an unrelated tile.
        texture.minFilter = texture.magFilter = gl::nearest;
        texture.wrapS = texture.wrapT = gl::repeat;
    }
}

void dfmf::setUniforms(UniformMap& uniforms, RenderBackEnd backEnd) const
{
    // This back end gets only the share of kept components to use, such as 36 / 100 = 0.36.
    // FactorBlock::read keeps at least one component, so after loading the divisor is not zero.
    if (backEnd == 5) {
        uniforms["quality"] = float(renderComponentsY) / float(blocks[0].components);
        return;
    }
    // Has to come from the same function as the layout in angularTexture, or the uniforms would
    // describe a different tiling than the image has.
    const int tiles = int(tilesPerSide(renderComponentsY));
    uniforms["i_num_components"] = int(renderComponentsY);
    if (backEnd == 2 || backEnd == 3)
        uniforms["f_pmap_resolution"] = float(angularResolution);
    else
        uniforms["i_pmap_resolution"] = int(angularResolution);
    uniforms["i_num_comp_tiles_x"] = tiles;
    uniforms["i_num_comp_tiles_y"] = tiles;
    uniforms["i_decorrelation"] = int(colourModel);
    if (hasSynthMap()) {
        uniforms["i_size_synth_map"] = int(metadata.synthMap.getWidth());
        uniforms["i_num_synth_tiles"] = int(metadata.numTilesX * metadata.numTilesY);
    }
}

// Only back ends 1 and 4 receive source text; 0 and 2 throw, and the others get an empty string.
std::string dfmf::shaderCode(RenderBackEnd backEnd) const
{
    if (backEnd == 0)
        throw std::runtime_error("RENDER_CGFX not supported");
    if (backEnd == 2)
        throw std::runtime_error("RENDER_WEBGL not supported");
    if (backEnd != 1 && backEnd != 4)
        return {};
    return legacyShaderPrelude() + "\n" + dfmfShaderBody(hasSynthMap()) + "\n" + legacyBtfMain();
}

} // namespace MIRAVEL::legacy::btfdecode
