// Reading a colour specification that the file has cached (ColorSpec::fromNode on the
// node of "sRGB,E") against a std::map lookup of the same key, the least a
// cache hit costs. Prints nanoseconds per call and the ratio ours / peer
// (target at most 3). Run a release build by hand; this is not a test.

#include "BenchTiming.h"

#include <lumf/LumfFile.h>
#include <lumf/node/ColorSpecNodes.h>
#include <lumf/resource/ColorSpec.h>

#include <boost/shared_ptr.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace {

constexpr int repetitions = 20;
constexpr int callsPerRun = 10000;
volatile std::size_t g_sink = 0;

} // namespace

int main()
{
    using namespace lumf::resource;
    char folderTemplate[] = "/tmp/lumf-fromnode-bench-XXXXXX";
    const char* folder = mkdtemp(folderTemplate);
    if (!folder)
        return 1;
    const std::filesystem::path path = std::filesystem::path(folder) / "bench.lumf";
    double ours = 0;
    double peer = 0;
    {
        lumf::LumfFile file(path.string(), true, false, false);
        lumf::LumfColorSpecNode* node
            = ColorSpec::sRGB_E()->writeToFile(&file, lumf::getCurrentVersion());
        if (!node)
            return 1;
        const std::string key = node->getPath();
        std::map<std::string, boost::shared_ptr<const ColorSpec>> map;
        for (int i = 0; i < 64; ++i)
            map.emplace("/com.orvane.ColorSpecs/other" + std::to_string(i), nullptr);
        map.emplace(key, ColorSpec::sRGB_E());

        ours = ov::bench::bestSeconds(repetitions, [&] {
            for (int i = 0; i < callsPerRun; ++i)
                g_sink = g_sink + std::size_t(ColorSpec::fromNode(node, false).get() != nullptr);
        });
        peer = ov::bench::bestSeconds(repetitions, [&] {
            for (int i = 0; i < callsPerRun; ++i) {
                const auto found = map.find(key);
                const boost::shared_ptr<const ColorSpec> spec = found->second;
                g_sink = g_sink + std::size_t(spec.get() != nullptr);
            }
        });
    }
    std::filesystem::remove_all(folder);
    std::printf(
        "cached fromNode: ours %.1f ns  std::map lookup %.1f ns  ratio %.2f (target <= 3)\n",
        1e9 * ours / callsPerRun, 1e9 * peer / callsPerRun, ours / peer);
    return 0;
}
