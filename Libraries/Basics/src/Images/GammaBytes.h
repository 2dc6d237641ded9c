#pragma once

#include <array>
#include <cstdint>

namespace Libraries::Basics::Images {

/// The byte of a colour sample, exactly floor(clamp(v, 0, 1) ^ (1 / gamma) x
/// 255) for v = sample x exposure (0 for NaN), without a power per sample:
/// a 4096-cell table gives the byte at the start of the sample's cell and
/// the thresholds of the following bytes correct it upwards.
class GammaBytes final {
public:
    GammaBytes(double exposure, double gamma);

    std::uint8_t operator()(float sample) const
    {
        const double v = static_cast<double>(sample) * m_exposure;
        if (!(v > 0.0))
            return 0; // negative, zero or NaN
        if (v >= 1.0)
            return 255;
        if (m_direct)
            return directByte(v);
        unsigned byte = m_start[static_cast<unsigned>(v * cells)];
        while (v >= m_threshold[byte + 1])
            ++byte;
        return static_cast<std::uint8_t>(byte);
    }

private:
    static constexpr unsigned cells = 4096;
    std::uint8_t directByte(double v) const;

    double m_exposure;
    double m_inverseGamma;
    /// A gamma for which the table cannot be built (not finite and
    /// positive): every sample takes the formula itself.
    bool m_direct = false;
    std::array<std::uint8_t, cells> m_start;
    /// m_threshold[k]: the least value giving at least byte k; [256] is
    /// infinite, so the correction stops there.
    std::array<double, 257> m_threshold;
};

/// floor(clamp(sample, 0, 1) x 255), 0 for NaN.
inline std::uint8_t alphaByte(float sample)
{
    if (!(sample > 0.0f))
        return 0;
    if (sample >= 1.0f)
        return 255;
    return static_cast<std::uint8_t>(sample * 255.0f);
}

} // namespace Libraries::Basics::Images
