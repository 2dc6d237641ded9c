/*
 * Exports the loaded factors as seven textures, together with uniforms and shader text. Texture 0
 * carries view indices and weights, 1 to 3 the light factors of the three bands, and 4 to 6 their
 * texel factors. Four components share the channels of one layer, and light and texel textures of
 * a band use the same layer order, so equal layers belong to the same view and component group.
 * The data must have been read before.
 */
#include <miravel/legacy/PvfReader.h>

#include "GlEnums.h"

#include <miravel/legacy/ImageSize.h>
#include <miravel/legacy/LegacyShaderCode.h>
#include <miravel/utils/UsableComponents.h>

#include <stdexcept>
#include <vector>

namespace MIRAVEL::legacy::btfdecode {

int pvf::numTextures(RenderBackEnd) const
{
    return 7;
}

// The first band asks for its render limit, the others for a fixed 4; the first view's block
// supplies the available count. Both texture builders of a band use this result, which keeps their
// layer counts equal.
std::uint64_t pvf::usableBandComponents(int band) const
{
    const std::uint64_t requested = band == 0 ? renderComponentsY : 4;
    return utils::usableComponents(bands[band].front().components, requested);
}

// The image is twice as high as the table: rows 0 to r - 1 hold the three view indices, rows r to
// 2r - 1 their weights.
void pvf::viewWeightTexture(utils::Texture<Imath::half>& image) const
{
    const auto r = static_cast<std::uint64_t>(viewTable.resolution);
    std::vector<float> indices;
    std::vector<float> weights;
    viewTable.toFloatTables(indices, weights);
    image.resize(dimensionsOf(r, 2 * r, 1, 3));
    const float views = float(header.views.size());
    for (std::uint64_t y = 0; y < r; ++y)
        for (std::uint64_t x = 0; x < r; ++x) {
            const std::uint64_t cell = (y * r + x) * 3;
            Imath::half* index = image.texel(x, y, 0);
            Imath::half* weight = image.texel(x, y + r, 0);
            for (int i = 0; i < 3; ++i) {
                // An index becomes the centre of its slot in the range 0 to 1: with 4 views, index
                // 2 gives 2.5 / 4 = 0.625.
                index[i] = Imath::half((indices[cell + i] + 0.5f) / views);
                weight[i] = Imath::half(weights[cell + i]);
            }
        }
}

// Resamples the light factor of each view onto a regular n x n grid of light directions, so that a
// plain texture lookup replaces the search for neighbouring lights.
void pvf::angularTexture(int band, RenderBackEnd backEnd, utils::Texture<Imath::half>& image) const
{
    const std::uint32_t n = angularResolution;
    const std::uint64_t usable = usableBandComponents(band);
    const std::uint64_t groups = usable / 4;
    const std::uint64_t views = bands[band].size();
    image.resize(dimensionsOf(n, n, views * groups, 4));
    const std::uint64_t lightCount = header.lights.size();
    for (std::uint32_t i = 0; i < n; ++i)
        for (std::uint32_t j = 0; j < n; ++j) {
            int il[3];
            float wl[3];
            // The direction is taken at the texel centre. It depends only on i and j, so one
            // lookup serves all views and component groups.
            lookupDirection(
                lightTable, (float(j) + 0.5f) / float(n), (float(i) + 0.5f) / float(n), il, wl, 1);
            float factor = 1.0f;
            // For back end 4 the values are divided in advance by the z of the light direction in
            // the parabolic map. At the centre z is 1 and nothing changes; where x * x + y * y =
            // 0.5, z is 1/3 and the factor 3. A z of zero gives factor 0 instead of a division by
            // zero.
            if (backEnd == 4) {
                const float x = 2.0f * (float(j) + 0.5f) / float(n) - 1.0f;
                const float y = 2.0f * (float(i) + 0.5f) / float(n) - 1.0f;
                const float z = (1.0f - x * x - y * y) / (1.0f + x * x + y * y);
                factor = z == 0.0f ? 0.0f : 1.0f / z;
            }
            for (std::uint64_t v = 0; v < views; ++v) {
                const FactorBlock& block = bands[band][v];
                for (std::uint64_t g = 0; g < groups; ++g) {
                    float sum[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
                    for (int b = 0; b < 3; ++b) {
                        // Vertices without a valid light add nothing, and the remaining weights
                        // are not rescaled.
                        if (il[b] < 0 || std::uint64_t(il[b]) >= lightCount)
                            continue;
                        const Imath::half* row
                            = block.b.data() + std::uint64_t(il[b]) * block.components;
                        for (int ch = 0; ch < 4; ++ch)
                            sum[ch] += wl[b] * float(row[4 * g + ch]);
                    }
                    // All groups of a view lie next to each other: with 2 groups, view 3 uses
                    // layers 6 and 7.
                    const std::uint64_t layer = v * groups + g;
                    Imath::half* pixel = image.texel(j, i, layer);
                    for (int ch = 0; ch < 4; ++ch)
                        pixel[ch] = Imath::half(sum[ch] * factor);
                }
            }
        }
}

// Copies the texel factor without resampling: component 4 * g + ch of a view goes to channel ch of
// layer v * groups + g.
void pvf::spatialTexture(int band, utils::Texture<Imath::half>& image) const
{
    const std::uint64_t groups = usableBandComponents(band) / 4;
    const std::uint64_t views = bands[band].size();
    const std::uint64_t w = header.width;
    const std::uint64_t h = header.height;
    image.resize(dimensionsOf(w, h, views * groups, 4));
    for (std::uint64_t v = 0; v < views; ++v) {
        const FactorBlock& block = bands[band][v];
        for (std::uint64_t g = 0; g < groups; ++g)
            for (std::uint64_t y = 0; y < h; ++y)
                for (std::uint64_t x = 0; x < w; ++x) {
                    // The stride is the block's full component count, not the usable one, because
                    // unused components still lie between the rows.
                    const Imath::half* row
                        = block.a.data() + (y * w + x) * block.components + 4 * g;
                    Imath::half* pixel = image.texel(x, y, v * groups + g);
                    for (int ch = 0; ch < 4; ++ch)
                        pixel[ch] = row[ch];
                }
    }
}

void pvf::getTexture(
    int index, RenderBackEnd backEnd, DecodedTexture& texture, UniformMap& /*uniforms*/)
{
    texture.minFilter = gl::linear;
    texture.magFilter = gl::linear;
    texture.isArray = false;
    // The record is reset before the index check, so an invalid index leaves one empty image and
    // no name from the list.
    texture.halfImages.assign(1, {});
    texture.byteImages.clear();
    utils::Texture<Imath::half>& image = texture.halfImages.front();
    static const char* const names[7] = { "AngularIplLookupWeights", "AngularComponentsY",
        "AngularComponentsU", "AngularComponentsV", "SpatialComponentsY", "SpatialComponentsU",
        "SpatialComponentsV" };
    if (index < 0 || index > 6)
        return;
    texture.name = names[index];
    // Only this one name gets a suffix, and only for back end 0.
    if (backEnd == 0 && index == 1)
        texture.name += "Sampler";
    if (index == 0) {
        viewWeightTexture(image);
        // Filtering would mix indices of unrelated views, so the table is read with nearest
        // sampling.
        texture.minFilter = texture.magFilter = gl::nearest;
    } else if (index < 4) {
        angularTexture(index - 1, backEnd, image);
        // The light grid ends at its border, so it is clamped, whereas the surface textures below
        // repeat.
        texture.wrapS = texture.wrapT = texture.wrapR = gl::clampToEdge;
        texture.isArray = true;
    } else {
        spatialTexture(index - 4, image);
        texture.minFilter = gl::linearMipmapLinear;
        texture.wrapS = texture.wrapT = gl::repeat;
        texture.isArray = true;
    }
}

// These counts describe the layout of the textures from getTexture: the render limit of the first
// band and the number of views.
void pvf::setUniforms(UniformMap& uniforms, RenderBackEnd) const
{
    uniforms["i_num_components"] = int(renderComponentsY);
    uniforms["i_num_view_factors"] = int(header.views.size());
    uniforms["i_decorrelation"] = int(colourModel);
}

// Only back ends 1 and 4 get shader text. Back end 0 throws, and others receive an empty string.
std::string pvf::shaderCode(RenderBackEnd backEnd) const
{
    if (backEnd == 0)
        throw std::runtime_error("RENDER_CGFX not supported");
    if (backEnd != 1 && backEnd != 4)
        return {};
    return legacyShaderPrelude() + "\n" + pvfShaderBody() + "\n" + legacyBtfMain();
}

} // namespace MIRAVEL::legacy::btfdecode
