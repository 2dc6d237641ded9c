// The width of an SVBRDF in pixels, found through its resource operators:
// 10,000 getWidthPixel calls on an SVBRDF of a diffuse and a specular model
// with ten resource lookup operators in all, each locating a 256 × 256 RGB
// image in the material's resources. Reported per call, and as a ratio
// against one H5Lexists on the same open file (the cheapest question the
// file answers). Build Release to read the numbers; the target is tens of
// microseconds per call. A representation keeps its sizes until the file
// is written, so the first answer on a freshly opened file, which reads
// every resource, is reported on its own line.
#include <lumf/LumfFile.h>
#include <lumf/node/CollectionNodes.h>
#include <lumf/node/MaterialNodes.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/RepresentationQueries.h>
#include <lumf/node/ResourceNodes.h>
#include <lumf/node/ResourceOperatorNodes.h>

#include <BenchTiming.h>

#include <hdf5.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int calls = 10000;

volatile std::int64_t g_sink = 0;

using Operands = lumf::LumfEnumerationNode<lumf::LumfRepresentationNode, lumf::LumfBaseNode>;

lumf::LumfRepresentationNode* addOperand(
    lumf::LumfBaseNode& owner, const std::string& index, const std::string& typeKey)
{
    lumf::LumfBaseNode* operands = owner.getChild("com.orvane.Operands");
    if (!operands)
        operands = owner.createChild("com.orvane.Operands", Operands::staticTypeKey(), false);
    return dynamic_cast<lumf::LumfRepresentationNode*>(
        operands->createChild(index, typeKey, false));
}

/// Lookup operators named `slots` in the representation's resource
/// operators, each locating its own image in the material's resources.
void addSlots(lumf::LumfRepresentationNode& representation, lumf::LumfBaseNode& resources,
    const std::vector<std::string>& slots)
{
    auto* operators = lumf::getResourceCollection(representation, true);
    for (const std::string& slot : slots) {
        const std::string name = representation.getName() + "_" + slot;
        lumf::LumfBaseNode* image
            = resources.createChild(name, lumf::LumfDataNode::staticTypeKey(), false);
        const std::uint64_t shape[] = { 256, 256, 3 };
        image->writeData("Data", nullptr, H5T_NATIVE_FLOAT, sizeof(float), 3, shape);
        image->writeWStringListData("Layout", { L"V", L"U", L"R,G,B" });
        lumf::LumfBaseNode* lookup = operators->createChild(
            slot, lumf::LumfResourceLookupOperatorNode::staticTypeKey(), false);
        lookup->writeStringListData("ResourceLocations", { name });
    }
}

void writeSvbrdfFile(const std::filesystem::path& path)
{
    lumf::LumfFile file(path.string(), true, false, false);
    auto* materials = file.getMaterialsNode(true);
    auto* material = dynamic_cast<lumf::LumfMaterialNode*>(
        materials->createChild("material", lumf::LumfMaterialNode::staticTypeKey(), false));
    lumf::LumfBaseNode* resources = material->getResourcesNodeCreating(true);
    auto* svbrdf = dynamic_cast<lumf::LumfRepresentationNode*>(
        material->getRepresentationsNode(true)->createChild(
            "0", lumf::LumfSvbrdfNode::staticTypeKey(), false));
    lumf::LumfRepresentationNode* diffuse
        = addOperand(*svbrdf, "0", lumf::LumfLambertDiffuseModelNode::staticTypeKey());
    lumf::LumfRepresentationNode* specular
        = addOperand(*svbrdf, "1", lumf::LumfGGXSpecularModelNode::staticTypeKey());
    addSlots(*svbrdf, *resources, { "Alpha", "Height" });
    addSlots(*diffuse, *resources, { "Color", "Normal" });
    addSlots(*specular, *resources,
        { "Color", "SpecularAmount", "Normal", "Lobes", "AnisoRotation", "Fresnel" });
}

} // namespace

int main()
{
    const auto scratch = std::filesystem::temp_directory_path()
        / ("lumf-operator-sizes-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(scratch);
    const auto path = scratch / "svbrdf.lumf";
    writeSvbrdfFile(path);

    lumf::LumfFile file(path.string(), false, true, false);
    auto* svbrdf = dynamic_cast<lumf::LumfRepresentationNode*>(
        file.getNodeByPath("/com.orvane.Materials/material/com.orvane.Representations/0"));
    if (!svbrdf || svbrdf->getWidthPixel() != 256) {
        std::fprintf(stderr, "the synthetic SVBRDF does not answer its width\n");
        return 1;
    }
    std::vector<lumf::LumfResourceLookupOperatorNode*> operators;
    lumf::collectResourceLookupOperators(*svbrdf, operators, false);

    const double ours = ov::bench::bestSeconds(5, [&] {
        for (int i = 0; i < calls; ++i)
            g_sink = g_sink + svbrdf->getWidthPixel();
    });
    const hid_t group = svbrdf->getGroupId();
    const double peer = ov::bench::bestSeconds(5, [&] {
        for (int i = 0; i < calls; ++i)
            g_sink = g_sink + H5Lexists(group, "com.orvane.Resources", H5P_DEFAULT);
    });
    std::printf("getWidthPixel of an SVBRDF with %zu lookup operators, %d calls\n",
        operators.size(), calls);
    std::printf("  per call %9.2f us   H5Lexists %9.3f us   ratio %9.1f\n", ours / calls * 1e6,
        peer / calls * 1e6, ours / peer);

    // The first answer of a freshly opened file, best of several openings.
    double first = 1e30;
    for (int opening = 0; opening < 20; ++opening) {
        lumf::LumfFile fresh(path.string(), false, true, false);
        auto* representation = dynamic_cast<lumf::LumfRepresentationNode*>(
            fresh.getNodeByPath("/com.orvane.Materials/material/com.orvane.Representations/0"));
        const auto start = std::chrono::steady_clock::now();
        g_sink = g_sink + representation->getWidthPixel();
        first = std::min(
            first, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::printf(
        "  first call %7.2f us   ratio to H5Lexists %9.1f\n", first * 1e6, first / (peer / calls));

    std::filesystem::remove_all(scratch);
    return 0;
}
