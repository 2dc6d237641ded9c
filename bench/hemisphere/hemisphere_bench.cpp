// The hemisphere lookup-table build at resolution 512 against scipy's
// Delaunay triangulation and find_simplex (with barycentric weights) on the
// same cell centres, as ratios (ours / peer), for 151 ring samples and 2000
// spiral samples. The 151-sample build should stay under a second.
#include <miravel/utils/ParabolicMap.h>
#include <miravel/utils/ScatteredDataInterpolator.h>

#include <BenchTiming.h>
#include <PythonPeer.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using MIRAVEL::utils::ScatteredDataInterpolator;
using Sample = ScatteredDataInterpolator::Sample;

constexpr double pi = 3.14159265358979323846;
constexpr int resolution = 512;

/// 151 directions on rings of 12 degrees, as a goniometer measures them.
std::vector<Sample> ringDirections()
{
    const int counts[] = { 1, 10, 16, 22, 28, 34, 40 };
    std::vector<Sample> angles;
    for (int ring = 0; ring < 7; ++ring)
        for (int k = 0; k < counts[ring]; ++k)
            angles.push_back({ float(ring * 12 * pi / 180), float(2 * pi * k / counts[ring]) });
    return angles;
}

/// `count` directions up to 75 degrees on a golden-angle spiral.
std::vector<Sample> spiralDirections(int count)
{
    const double golden = pi * (3 - std::sqrt(5.0));
    const double lowest = std::cos(75 * pi / 180);
    std::vector<Sample> angles;
    for (int k = 0; k < count; ++k) {
        const double z = 1 - (1 - lowest) * (k + 0.5) / count;
        angles.push_back({ float(std::acos(z)), float(std::fmod(golden * k, 2 * pi)) });
    }
    return angles;
}

/// A fresh folder with an unpredictable name, removed afterwards.
class ScratchFolder {
public:
    ScratchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "hemisphere-bench-XXXXXX");
        if (::mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

/// scipy's best time for the same samples and cell centres; negative when
/// the script cannot run.
double peerSeconds(const std::vector<Sample>& samples, const ScatteredDataInterpolator& table)
{
    ScratchFolder scratch;
    if (scratch.path().empty())
        return -1;
    const auto input = scratch.path() / "points.txt";
    {
        std::ofstream out(input);
        out << samples.size() << "\n";
        char line[64];
        for (const Sample& sample : samples) {
            std::snprintf(line, sizeof line, "%.9g %.9g\n", sample.u, sample.v);
            out << line;
        }
        for (std::size_t i = 0; i < table.rows.size(); ++i)
            for (int j = table.rows[i].first; j < table.rows[i].first + table.rows[i].count; ++j) {
                std::snprintf(line, sizeof line, "%.9g %.9g\n", (j + 0.5f) / resolution,
                    (i + 0.5f) / resolution);
                out << line;
            }
    }
    const std::string command
        = "/usr/bin/python3 '" HEMISPHERE_BENCH_SCRIPT "' '" + input.string() + "'";
    return ov::bench::peerSeconds(command);
}

void compare(const char* what, const std::vector<Sample>& angles)
{
    std::vector<Sample> samples;
    MIRAVEL::utils::convertPointRepresentation(
        angles, MIRAVEL::utils::sphericalPoints, samples, MIRAVEL::utils::parabolicPoints);
    ScatteredDataInterpolator table;
    table.resolution = resolution;
    table.interpolationToZero = true;
    const double ours = ov::bench::bestSeconds(3, [&] { table.build(samples, nullptr); });
    const double peer = peerSeconds(samples, table);
    if (peer <= 0) {
        std::printf("%-36s ours %8.4f s  peer unavailable (python3-scipy)\n", what, ours);
        return;
    }
    std::printf("%-36s ours %8.4f s  peer %8.4f s  ratio %7.2f\n", what, ours, peer, ours / peer);
}

} // namespace

int main()
{
    std::printf("build at resolution %d (%s)\n", resolution, "best of 3 runs");
    compare("151 ring samples (target: < 1 s)", ringDirections());
    compare("2000 spiral samples", spiralDirections(2000));
    return 0;
}
