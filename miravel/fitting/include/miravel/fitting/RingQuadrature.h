#pragma once

#include <cmath>

// The hemisphere quadrature of the lobe integration: rings of equal polar
// step no larger than the requested step, each ring's exact solid angle
// shared equally by samples no farther apart than that step.

namespace MIRAVEL::fitting {

struct RingQuadrature {
    /// Rings 0 (the pole) to `rings` (the horizon).
    int rings;
    double polarStep;

    explicit RingQuadrature(double step)
        : rings(18 * int(std::ceil(fivedegrees / step)))
        , polarStep(halfPi / double(rings))
        , m_step(step)
    {
    }

    double theta(int ring) const { return double(ring) * polarStep; }
    int samples(int ring) const
    {
        return ring == 0 ? 1 : 4 * int(std::ceil(std::sin(theta(ring)) * halfPi / m_step));
    }
    /// The weight of every sample of `ring`; all weights sum to 2 pi.
    double weight(int ring) const
    {
        const auto boundary = [this](int i) {
            if (i < 0)
                return 0.0;
            if (i >= rings)
                return 1.0;
            return 1.0 - std::cos((double(i) + 0.5) * polarStep);
        };
        return (boundary(ring) - boundary(ring - 1)) * twoPi / double(samples(ring));
    }

    /// Calls f(light, weight) for every sample, light three doubles.
    template <typename F> void forEachSample(F&& f) const
    {
        for (int i = 0; i <= rings; ++i) {
            const double t = theta(i);
            const double sinTheta = std::sin(t);
            const double cosTheta = std::cos(t);
            const int n = samples(i);
            const double w = weight(i);
            for (int j = 0; j < n; ++j) {
                const double phi = double(j) * twoPi / double(n);
                const double light[3]
                    = { sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta };
                f(light, w);
            }
        }
    }

    static constexpr double fivedegrees = 0.087266462599716474;
    static constexpr double halfPi = 1.5707963267948966;
    static constexpr double twoPi = 6.2831853071795865;

private:
    double m_step;
};

} // namespace MIRAVEL::fitting
