/*
 * Applies shadow terms for the BTF decoder, taking the channel weights from the texel's own
 * parameter block instead of a separate argument. The polynomial and table models forward to the
 * shared functions in ShadowTerms.h, so apply and buildTexture must agree on resolution and
 * channel count, both fixed at construction. The table models differ in how many channels a cell
 * holds.
 */
#include <miravel/legacy/common/ShadowModels.h>

#include "ShadowTerms.h"

#include <ov/base/Error.h>
#include <ov/image/Image.h>

#include <stdexcept>
#include <string>

namespace MIRAVEL::legacy::btfdecode {

namespace shadow = common::shadow;

namespace {

void requireAtLeast(int value, int least, const char* what)
{
    if (value < least)
        throw ov::ErrorOf<std::invalid_argument>(std::string("Shadow model: ") + what
            + " must be at least " + std::to_string(least) + ", got " + std::to_string(value));
}

/// The weights of the shadow term: the texel's colour after its normal.
const float* colourOf(const float* parameters)
{
    // The block must hold at least 3 + n floats, since the shared functions read one weight for
    // each of the n output channels.
    return parameters + 3;
}

} // namespace

void PTMShadowModel::apply(float* out, int n, const float* light, const float* shadowParameters,
    const float* parameters) const
{
    shadow::addPolynomialShadow(out, n, light, shadowParameters, colourOf(parameters));
}

void PTMShadowModel::buildTexture(int, int, ov::Image<Imath::half>& image, const float*, int) const
{
    // The polynomial is evaluated straight from its coefficients, so there is no table to turn
    // into a texture.
    image.clear();
}

CosLobesShadowModel::CosLobesShadowModel(int lobes)
    : m_lobes(lobes)
{
    requireAtLeast(lobes, 0, "the lobe count");
}

void CosLobesShadowModel::apply(float*, int, const float*, const float*, const float*) const
{
}

void CosLobesShadowModel::buildTexture(
    int, int, ov::Image<Imath::half>& image, const float*, int) const
{
    image.clear();
}

ExplicitShadowModelBase::ExplicitShadowModelBase(int res)
    : m_res(res)
{
    requireAtLeast(res, 1, "the table resolution");
}

// Copies the shared lookup into the class's own Lookup type. Cell k and weight k belong together,
// so both arrays must keep the same order.
ExplicitShadowModelBase::Lookup ExplicitShadowModelBase::lookup(const float* light) const
{
    const shadow::TableLookup cells = shadow::tableLookup(m_res, light);
    Lookup result {};
    for (int k = 0; k < 4; ++k) {
        result.cell[k] = cells.cell[k];
        result.weight[k] = cells.weight[k];
    }
    return result;
}

ExplicitShadowModelDiffuse::ExplicitShadowModelDiffuse(int res)
    : ExplicitShadowModelBase(res)
{
}

void ExplicitShadowModelDiffuse::apply(float* out, int n, const float* light,
    const float* shadowParameters, const float* parameters) const
{
    // One channel per cell means that all n outputs get the same table value and differ by their
    // colour weight.
    shadow::addTableShadow(out, n, light, shadowParameters, resolution(), 1, colourOf(parameters));
}

void ExplicitShadowModelDiffuse::buildTexture(int width, int height, ov::Image<Imath::half>& image,
    const float* firstShadowParameters, int stride) const
{
    shadow::packTables(width, height, image, firstShadowParameters, stride, resolution(), 1);
}

ExplicitShadowModelColor::ExplicitShadowModelColor(int res, int channels)
    : ExplicitShadowModelBase(res)
    , m_channels(channels)
{
    // The base constructor has already run, so a bad resolution is reported before a bad channel
    // count.
    requireAtLeast(channels, 1, "the channel count");
}

void ExplicitShadowModelColor::apply(float* out, int n, const float* light,
    const float* shadowParameters, const float* parameters) const
{
    shadow::addTableShadow(
        out, n, light, shadowParameters, resolution(), m_channels, colourOf(parameters));
}

void ExplicitShadowModelColor::buildTexture(int width, int height, ov::Image<Imath::half>& image,
    const float* firstShadowParameters, int stride) const
{
    // The stride counts floats between the tables of neighbouring texels, so tables can sit inside
    // larger parameter blocks.
    shadow::packTables(
        width, height, image, firstShadowParameters, stride, resolution(), m_channels);
}

} // namespace MIRAVEL::legacy::btfdecode
