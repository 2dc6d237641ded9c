// Times computeResource of an enabled "mul" item over two lookup leaves that
// hold size x size three-channel textures, against the element-wise product
// of the same values as Eigen arrays, and prints the ratio (ours / Eigen;
// target: at most 1.5). Then it checks that the evaluation copied the first
// operand once (the leaves' resources stay as they were) and counts the
// buffers of at least one texture's size that one evaluation allocates.
//
// Usage: resource-compute-bench [size]   (default 2048)

#include <BenchTiming.h>
#include <CountingAllocator.h>

#include <lumf/resource/LumfResourceItem.h>
#include <lumf/resource/UniformResources.h>

#include <miravel/utils/Texture.h>

#include <Eigen/Core>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

using lumf::resource::FloatTexture;
using lumf::resource::LevelList;
using lumf::resource::LumfResourceItem;
using lumf::resource::Resource;
using lumf::resource::ResourcePtr;

ResourcePtr makeTexture(std::uint64_t size, float offset)
{
    FloatTexture level(size, size, 1, 3);
    float* values = level.getData();
    const std::uint64_t count = level.getElementCount();
    for (std::uint64_t i = 0; i < count; ++i)
        values[i] = offset + static_cast<float>(i % 977) * 0.001f;
    auto resource = boost::make_shared<Resource>();
    resource->components.push_back(boost::make_shared<LevelList>(1, std::move(level)));
    resource->parameterType.assign(lumf::RepresentationParameterType::Color);
    resource->isTexture = true;
    resource->widthMM = 100.0;
    resource->heightMM = 100.0;
    return resource;
}

const float* levelData(const Resource& resource)
{
    return resource.components.front()->front().getData();
}

} // namespace

int main(int argc, char** argv)
{
    const std::uint64_t size = argc > 1 ? std::stoull(argv[1]) : 2048;
    const std::uint64_t count = size * size * 3;

    const ResourcePtr a = makeTexture(size, 1.0f);
    const ResourcePtr b = makeTexture(size, 2.0f);
    LumfResourceItem mul(lumf::ResourceOperatorType(lumf::ResourceOperatorType::Mul));
    mul.addChild(LumfResourceItem::create(a));
    mul.addChild(LumfResourceItem::create(b));

    const Eigen::Map<const Eigen::ArrayXf> arrayA(levelData(*a), static_cast<Eigen::Index>(count));
    const Eigen::Map<const Eigen::ArrayXf> arrayB(levelData(*b), static_cast<Eigen::Index>(count));

    const int runs = 7;
    ResourcePtr result;
    const double ours = ov::bench::bestSeconds(runs, [&] {
        result.reset();
        result = mul.computeResource();
    });
    // Where the time goes: the one deep copy, and the combination on it.
    const double copying
        = ov::bench::bestSeconds(runs, [&] { result = lumf::resource::copyResource(*a); });
    double combining = 0.0;
    for (int run = 0; run < runs; ++run) {
        result = lumf::resource::copyResource(*a);
        const double seconds = ov::bench::bestSeconds(1, [&] {
            result->applyOperator(*b, lumf::ResourceOperatorType(lumf::ResourceOperatorType::Mul));
        });
        combining = run == 0 ? seconds : std::min(combining, seconds);
    }
    Eigen::ArrayXf product;
    const double eigen = ov::bench::bestSeconds(runs, [&] {
        product.resize(0);
        product = arrayA * arrayB;
    });

    bool copied = false;
    result.reset();
    ov::bench::countedMinimumSize = count * sizeof(float);
    const std::size_t allocated
        = ov::bench::allocationsOf([&] { result = mul.computeResource(false, &copied); });
    ov::bench::countedMinimumSize = 0;

    bool matches = result && result->getDimensions(0).channels == 3;
    for (std::uint64_t i = 0; matches && i < count; i += 4099)
        matches = levelData(*result)[i] == product[static_cast<Eigen::Index>(i)];
    const bool operandsKept = levelData(*a)[0] == 1.0f && levelData(*b)[0] == 2.0f;

    std::printf("computeResource mul of two %llu x %llu x 3 textures: %.2f ms, Eigen %.2f ms, "
                "ratio %.2f (target <= 1.5)\n",
        static_cast<unsigned long long>(size), static_cast<unsigned long long>(size), ours * 1e3,
        eigen * 1e3, ours / eigen);
    std::printf(
        "  of which: deep copy %.2f ms, applyOperator %.2f ms\n", copying * 1e3, combining * 1e3);
    std::printf("result copied: %s, operands unchanged: %s, values match: %s, texture-sized "
                "buffers allocated per evaluation: %zu\n",
        copied ? "yes" : "no", operandsKept ? "yes" : "no", matches ? "yes" : "no", allocated);
    return matches && operandsKept && copied ? 0 : 1;
}
