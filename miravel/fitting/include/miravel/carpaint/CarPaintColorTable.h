#pragma once

#include <miravel/utils/ScatteredDataInterpolator.h>
#include <miravel/utils/Texture.h>

#include <cstdint>
#include <vector>

namespace MIRAVEL::carpaint {

struct CarPaintBrdf;

/// The colour by which the first car-paint generation multiplies its scalar
/// BRDF, depending on view and light. Tabulated: values on a regular grid of
/// (theta_h, theta_d, phi_d), theta both ends included, phi periodic.
/// Sampled: values for every pair of view and light sample directions,
/// looked up through two scattered-data interpolators.
///
/// Filled once (setFromParameterChunks or the values directly), prepared,
/// then only read: evaluation may run on many threads at once.
class CarPaintColorTable {
public:
    CarPaintColorTable();

    /// Empties the lists and zeroes the channel and grid counts; the kind,
    /// the stride and the interpolators stay.
    void clear();
    /// From the header and value chunks of a BRDF parameter string: a
    /// negative header[0] makes a tabulated table of (header[1], header[2],
    /// header[3]) steps, else a sampled one of header[0] views and header[1]
    /// lights. Throws std::runtime_error "Color table has incorrect size!",
    /// "hemisphere sampling param table has incorrect size!" or "Color table
    /// has wrong size" when the counts and sizes disagree, a count is not
    /// positive or no channel results; the table is then partly filled.
    void setFromParameterChunks(const std::vector<float>& header, const std::vector<float>& values);
    /// Builds the interpolators of a sampled table.
    void prepare();
    /// `out` receives one value per channel.
    void evaluate(float* out, const float* view, const float* light) const;
    void evaluateTabulated(float* out, const float* view, const float* light) const;
    void evaluateSampled(float* out, const float* view, const float* light) const;
    /// A tabulated table as a (nh, nd, np) texture of half values, rows of
    /// theta_d reversed with `flip`.
    void toHalfTexture(utils::Texture<Imath::half>& texture, bool flip) const;

    bool m_tabulated = true;
    std::int32_t m_channels = 0;
    std::int32_t m_thetaHalfCount = 0;
    std::int32_t m_thetaDifferenceCount = 0;
    std::int32_t m_phiDifferenceCount = 0;
    /// Values per theta_h step, in entries: np nd.
    std::int32_t m_stride = 0;
    std::vector<float> m_viewDirections;
    std::vector<float> m_lightDirections;
    std::vector<float> m_values;
    utils::ScatteredDataInterpolator m_viewInterpolator;
    utils::ScatteredDataInterpolator m_lightInterpolator;
};

/// The car-paint BRDF times `scale` times the table's colour, per channel.
void evaluateColorTable(float* out, float scale, const CarPaintBrdf& brdf,
    const CarPaintColorTable& table, const float* view, const float* light);

} // namespace MIRAVEL::carpaint
