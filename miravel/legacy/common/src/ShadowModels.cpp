#include <miravel/legacy/common/ShadowModels.h>

#include <ov/base/Error.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace MIRAVEL::legacy::btfdecode {

namespace {

/// Keeps a shadowed value from reaching 0 where the colour or cosine does.
constexpr float shadowFloor = 0.002f;

void requireAtLeast(int value, int least, const char* what)
{
    if (value < least)
        throw ov::ErrorOf<std::invalid_argument>(std::string("Shadow model: ") + what
            + " must be at least " + std::to_string(least) + ", got " + std::to_string(value));
}

/// Parabolic coordinate of one axis in table cells, clamped to the table.
float tableCoordinate(float axis, float z, int res)
{
    const float position = (axis / (z + 1.0f) * 0.5f + 0.5f) * static_cast<float>(res) - 0.5f;
    return std::clamp(position, 0.0f, static_cast<float>(res - 1));
}

} // namespace

void PTMShadowModel::apply(float* out, int n, const float* light, const float* shadowParameters,
    const float* parameters) const
{
    const float x = light[0];
    const float y = light[1];
    const float* p = shadowParameters;
    const float polynomial
        = p[0] * x * x + p[1] * y * y + p[2] * x * y + p[3] * x + p[4] * y + p[5];
    const float shadow = std::min(0.0f, polynomial);
    for (int i = 0; i < n; ++i)
        out[i] += std::max(shadowFloor, light[2] * parameters[3 + i]) * shadow;
}

CosLobesShadowModel::CosLobesShadowModel(int lobes)
    : m_lobes(lobes)
{
    requireAtLeast(lobes, 0, "the lobe count");
}

void CosLobesShadowModel::apply(float*, int, const float*, const float*, const float*) const
{
}

ExplicitShadowModelBase::ExplicitShadowModelBase(int res)
    : m_res(res)
    , m_maxCell(res - 1)
{
    requireAtLeast(res, 1, "the table resolution");
}

ExplicitShadowModelBase::Lookup ExplicitShadowModelBase::lookup(const float* light) const
{
    const float px = tableCoordinate(light[0], light[2], m_res);
    const float py = tableCoordinate(light[1], light[2], m_res);
    const int ix = static_cast<int>(px);
    const int iy = static_cast<int>(py);
    const float fx = px - static_cast<float>(ix);
    const float fy = py - static_cast<float>(iy);
    const int ix1 = std::min(ix + 1, m_maxCell);
    const int iy1 = std::min(iy + 1, m_maxCell);
    return { { ix + m_res * iy, ix1 + m_res * iy, ix + m_res * iy1, ix1 + m_res * iy1 },
        { (1.0f - fx) * (1.0f - fy), fx * (1.0f - fy), (1.0f - fx) * fy, fx * fy } };
}

ExplicitShadowModelDiffuse::ExplicitShadowModelDiffuse(int res)
    : ExplicitShadowModelBase(res)
{
}

void ExplicitShadowModelDiffuse::apply(float* out, int n, const float* light,
    const float* shadowParameters, const float* parameters) const
{
    const auto cells = lookup(light);
    float shadow = 0.0f;
    for (int k = 0; k < 4; ++k)
        shadow += cells.weight[k] * shadowParameters[cells.cell[k]];
    for (int i = 0; i < n; ++i)
        out[i] += std::max(shadowFloor, (1.0f - light[2]) * parameters[3 + i]) * shadow;
}

ExplicitShadowModelColor::ExplicitShadowModelColor(int res, int channels)
    : ExplicitShadowModelBase(res)
    , m_channels(channels)
{
    requireAtLeast(channels, 1, "the channel count");
}

void ExplicitShadowModelColor::apply(float* out, int n, const float* light,
    const float* shadowParameters, const float* parameters) const
{
    const auto cells = lookup(light);
    for (int i = 0; i < n; ++i) {
        float shadow = 0.0f;
        for (int k = 0; k < 4; ++k)
            shadow += cells.weight[k] * shadowParameters[cells.cell[k] * m_channels + i];
        out[i] += std::max(shadowFloor, (1.0f - light[2]) * parameters[3 + i]) * shadow;
    }
}

} // namespace MIRAVEL::legacy::btfdecode
