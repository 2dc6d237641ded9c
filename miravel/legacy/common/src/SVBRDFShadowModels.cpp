/*
 * Adds shadow terms to reflectance values and packs the shadow tables of a texel grid into a
 * half-float image. createShadowModel turns a type code into a model; the polynomial and table
 * models then pass applyShadow on to the shared functions in ShadowTerms.h, with the caller's
 * per-channel weights. The constructors validate resolution and channel count once, because those
 * shared functions don't check them again.
 */
#include <miravel/legacy/common/SVBRDFShadowModels.h>

#include "ShadowTerms.h"

#include <ov/base/Error.h>
#include <ov/image/Image.h>

#include <stdexcept>
#include <string>

namespace MIRAVEL::brdf {

namespace shadow = legacy::common::shadow;

namespace {

void requireAtLeast(int value, int least, const char* what)
{
    if (value < least)
        throw ov::ErrorOf<std::invalid_argument>(std::string("Shadow model: ") + what
            + " must be at least " + std::to_string(least) + ", got " + std::to_string(value));
}

} // namespace

void PTMShadowModel::applyShadow(float* out, int n, const float* light,
    const float* shadowParameters, const float* weights) const
{
    shadow::addPolynomialShadow(out, n, light, shadowParameters, weights);
}

void PTMShadowModel::packParameters(
    int, int, ov::Image<Imath::half>& image, const float*, int) const
{
    // A polynomial has no table to lay out, so the sizes and parameters are ignored.
    image.clear();
}

CosLobesShadowModel::CosLobesShadowModel(int lobes)
    : m_lobes(lobes)
{
    requireAtLeast(lobes, 0, "the lobe count");
}

void CosLobesShadowModel::applyShadow(float*, int, const float*, const float*, const float*) const
{
}

void CosLobesShadowModel::packParameters(
    int, int, ov::Image<Imath::half>& image, const float*, int) const
{
    image.clear();
}

ExplicitShadowModelBase::ExplicitShadowModelBase(int res, int channels)
    : m_res(res)
    , m_channels(channels)
{
    // With no cells, the clamp to [0, res - 1] in the table lookup would have its bounds reversed.
    requireAtLeast(res, 1, "the table resolution");
    // addTableShadow limits its channel index to channels - 1, which has to be a valid index.
    requireAtLeast(channels, 1, "the channel count");
}

void ExplicitShadowModelBase::applyShadow(float* out, int n, const float* light,
    const float* shadowParameters, const float* weights) const
{
    shadow::addTableShadow(out, n, light, shadowParameters, m_res, m_channels, weights);
}

void ExplicitShadowModelBase::packParameters(
    int width, int height, ov::Image<Imath::half>& image, const float* first, int stride) const
{
    shadow::packTables(width, height, image, first, stride, m_res, m_channels);
}

ExplicitShadowModelDiffuse::ExplicitShadowModelDiffuse(int res)
    : ExplicitShadowModelBase(res, 1)
{
}

ExplicitShadowModelColor::ExplicitShadowModelColor(int res, int channels)
    : ExplicitShadowModelBase(res, channels)
{
}

// Codes 3 and 4 build 5 x 5 tables with one and three channels, so a texel needs 25 or 75 floats.
// An unknown code gives a null pointer, which the caller has to test for.
std::shared_ptr<SVBRDFShadowModel> createShadowModel(int typeCode)
{
    switch (typeCode) {
    case 1:
        return std::make_shared<PTMShadowModel>();
    case 2:
        return std::make_shared<CosLobesShadowModel>(2);
    case 3:
        return std::make_shared<ExplicitShadowModelDiffuse>(5);
    case 4:
        return std::make_shared<ExplicitShadowModelColor>(5, 3);
    default:
        return nullptr;
    }
}

} // namespace MIRAVEL::brdf
