// Times Kelvane's Float table lookup: 10^7 random points through a 64^3
// three-channel FloatType table with `interpolateFloatWith`, reported as a
// ratio to a minimal hand-written trilinear loop over the same storage. Then
// the speed-up of the four-worker Gaussian smoothing of a 33^3 Double table
// over the same smoothing on one thread.
//
// Usage: kelvane-tables-bench [points]   (default 10000000)

#include <BenchTiming.h>

#include <kelvane/Core/Common/Tables/TableObject3D.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

using kelvane::TableObject3D;

constexpr int gridPoints = 64;
constexpr int channels = 3;

/// The same table smoothed by one worker: only the worker count differs.
class OneWorkerTable : public TableObject3D {
public:
    using TableObject3D::TableObject3D;
    // Must be called before the smoothing is timed; it changes the inherited count and leaves the
    // table's contents alone.
    void useOneWorker() { threadCount = 1; }
};

/// The floor: trilinear interpolation of three float channels, nothing else.
void bareTrilinear(const float* values, const double* point, double* out)
{
    // Slightly less than 63, so that a coordinate of exactly 1.0 falls in cell 62 with a fraction
    // just below 1. With 63 itself the cell would be 63, and its upper neighbour would lie outside
    // the grid.
    constexpr double scale = gridPoints - 1.0000000000001;
    int cell[3];
    double f[3];
    for (int k = 0; k < 3; ++k) {
        const double p = point[k] * scale;
        // The cast truncates towards zero, which equals rounding down only because coordinates are
        // not negative. For example, 0.5 scales to just under 31.5 and gives cell 31 with a
        // fraction of about 0.5.
        cell[k] = static_cast<int>(p);
        f[k] = p - cell[k];
    }
    // Strides in floats: 3, 192 and 12288. Channels are interleaved and the last coordinate varies
    // fastest.
    const long long s2 = channels, s1 = s2 * gridPoints, s0 = s1 * gridPoints;
    const float* base = values + cell[0] * s0 + cell[1] * s1 + cell[2] * s2;
    for (int c = 0; c < channels; ++c) {
        // The two digits give the corner's offset on the first and second axes. These four lines
        // interpolate along the third axis, and the statement after them blends the second axis,
        // then the first.
        const double c00 = base[c] * (1 - f[2]) + base[s2 + c] * f[2];
        const double c01 = base[s1 + c] * (1 - f[2]) + base[s1 + s2 + c] * f[2];
        const double c10 = base[s0 + c] * (1 - f[2]) + base[s0 + s2 + c] * f[2];
        const double c11 = base[s0 + s1 + c] * (1 - f[2]) + base[s0 + s1 + s2 + c] * f[2];
        out[c]
            = (c00 * (1 - f[1]) + c01 * f[1]) * (1 - f[0]) + (c10 * (1 - f[1]) + c11 * f[1]) * f[0];
    }
}

// The contents depend only on the seed and the table's shape, so two tables of equal shape filled
// with one seed hold the same values.
void fillRandom(kelvane::TableObject& table, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<double> item(table.getNumChannels());
    for (int i = 0; i < table.getNumItems(); ++i) {
        for (double& value : item)
            value = unit(random);
        table.setItem(i, item.data());
    }
}

} // namespace

int main(int argc, char** argv)
{
    const long long count = argc > 1 ? std::atoll(argv[1]) : 10000000LL;
    const int sizes[3] = { gridPoints, gridPoints, gridPoints };
    TableObject3D table(kelvane::kOutputKindUnscaled, kelvane::kInputKindRGB, kelvane::FloatType,
        channels, 3, sizes);
    fillRandom(table, 1);

    std::mt19937 random(2);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // Points are drawn before the timing so that random number generation is not measured. The
    // default count takes 240 MB.
    std::vector<double> points(static_cast<std::size_t>(count) * 3);
    for (double& value : points)
        value = unit(random);

    // Created once and passed to every lookup, so its set-up cost stays outside the measured time.
    auto data = table.createInterpolationData();
    double checksum = 0.0;
    const double library = ov::bench::bestSeconds(3, [&] {
        double out[channels];
        for (long long i = 0; i < count; ++i) {
            table.interpolateFloatWith(&points[i * 3], out, data.get());
            checksum += out[0];
        }
    });
    // Reads the table's own float storage at the same points in the same order, so both loops face
    // the same memory access pattern.
    const double floor = ov::bench::bestSeconds(3, [&] {
        double out[channels];
        for (long long i = 0; i < count; ++i) {
            bareTrilinear(table.floatData(), &points[i * 3], out);
            checksum += out[0];
        }
    });
    std::printf("interpolateFloatWith, %lld points in 64^3 x 3 Float: %.3f s, bare loop %.3f s, "
                "ratio %.2f\n",
        count, library, floor, library / floor);

    const int cube[3] = { 33, 33, 33 };
    OneWorkerTable single(7, 1, kelvane::DoubleType, 3, 3, cube);
    single.useOneWorker();
    fillRandom(single, 3);
    TableObject3D threaded(
        kelvane::kOutputKindUnscaled, kelvane::kInputKindRGB, kelvane::DoubleType, 3, 3, cube);
    // The same seed as for the single-worker table, so both smoothings start from equal data.
    fillRandom(threaded, 3);
    // Neither table is refilled between runs. Both are smoothed equally often with the same
    // arguments, so the two timings cover the same sequence of work.
    const double oneWorker
        = ov::bench::bestSeconds(3, [&] { single.smoothGaussian(0.25, 1.0, nullptr, nullptr); });
    const double fourWorkers
        = ov::bench::bestSeconds(3, [&] { threaded.smoothGaussian(0.25, 1.0, nullptr, nullptr); });
    std::printf("smoothGaussian 33^3 x 3 Double: one worker %.3f s, four workers %.3f s, "
                "speed-up %.2f\n",
        oneWorker, fourWorkers, oneWorker / fourWorkers);
    // Table values lie between 0 and 1, so the checksum does not reach -1 and the result is 0. The
    // test makes the checksum observable, which keeps the timed loops from being optimised away.
    return checksum == -1.0 ? 1 : 0;
}
