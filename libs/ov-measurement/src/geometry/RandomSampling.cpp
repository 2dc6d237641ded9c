#include <ov/measurement/geometry/RandomSampling.h>

#include "geometry/DefaultEngines.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <exception>
#include <numbers>

namespace ov::measurement {

void seedFromRandomDevice(std::mt19937& engine)
{
    std::array<std::random_device::result_type, std::mt19937::state_size> values {};
    try {
        std::random_device device;
        for (auto& value : values)
            value = device();
    } catch (const std::exception&) {
        // Runs while the library loads, so it must not throw; without a
        // random device the clock still gives every process its own sequence.
        const auto ticks = static_cast<std::uint64_t>(
            std::chrono::steady_clock::now().time_since_epoch().count());
        values[0] = static_cast<std::random_device::result_type>(ticks);
        values[1] = static_cast<std::random_device::result_type>(ticks >> 32);
    }
    std::seed_seq sequence(values.begin(), values.end());
    engine.seed(sequence);
}

} // namespace ov::measurement

namespace ov::measurement::geometry {

double drawCanonical(RandomEngine& engine)
{
    const double low = static_cast<double>(engine());
    const double high = static_cast<double>(engine());
    return (low + high * 4294967296.0) / 18446744073709551616.0;
}

double drawAngle(RandomEngine& engine)
{
    return drawCanonical(engine) * 2.0 * std::numbers::pi;
}

namespace {

RandomEngine makeSeededEngine()
{
    RandomEngine engine;
    seedFromRandomDevice(engine);
    return engine;
}

} // namespace

RandomEngine& sampleSourceEngine()
{
    static RandomEngine engine = makeSeededEngine();
    return engine;
}

RandomEngine& apertureEngine()
{
    static RandomEngine engine = makeSeededEngine();
    return engine;
}

namespace {

// Seed both engines while the library loads, not on the first draw.
const bool s_enginesSeededAtLoad = (sampleSourceEngine(), apertureEngine(), true);

} // namespace

} // namespace ov::measurement::geometry
