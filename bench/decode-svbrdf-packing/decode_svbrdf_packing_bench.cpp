// Times the packed parameter texture "svbrdfTex" as the SVBRDF texture
// decoder makes it for the renderer: every parameter resource converted to
// the common size and stacked channel by channel into half-float layers.
// A GGX model with Fresnel, alpha and transmission carries 15 channels in
// textures of N x N texels, packed into 4 layers (16 components); the reference is a plain loop
// turning as many floats into halves (target: at most 3 times as slow).
//
// Usage: decode-svbrdf-packing-bench [N]   (default 4096)

#include <BenchTiming.h>

#include <lumf/resource/ColorSpec.h>
#include <miravel/brdf/BrdfModelInfo.h>
#include <miravel/decode/SvbrdfModel.h>
#include <miravel/utils/Texture.h>

#include <boost/make_shared.hpp>
#include <ov/image/Half.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace {

using MIRAVEL::brdf::svbrdf;
using Type = RepresentationParameterTypeBase;

lumf::resource::ResourcePtr randomTexture(
    std::uint64_t size, std::uint64_t channels, Type::value_type type, unsigned seed)
{
    auto resource = boost::make_shared<lumf::resource::Resource>();
    resource->parameterType = lumf::RepresentationParameterType(type);
    resource->isTexture = true;
    resource->widthMM = 100.0;
    resource->heightMM = 100.0;
    resource->textureOrigin = lumf::ImageOrigin(lumf::ImageOrigin::TOP_LEFT);
    auto levels = boost::make_shared<lumf::resource::LevelList>(1);
    levels->front().resizeForOverwrite(ov::ImageDimensions { size, size, 1, channels });
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    float* data = levels->front().getData();
    for (std::uint64_t i = 0; i < levels->front().getElementCount(); ++i)
        data[i] = value(random);
    resource->addComponent(levels, {}, {});
    return resource;
}

} // namespace

int main(int argc, char** argv)
{
    const std::uint64_t size = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 4096;
    svbrdf model;
    MIRAVEL::brdf::BrdfModelInfo info;
    info.modelKind = MIRAVEL::decode::SpecularVariant(SpecularVariantBase::GGX);
    info.fresnel = true;
    info.fresnelVariant = MIRAVEL::decode::FresnelVariant(FresnelVariantBase::Schlick1994);
    model.setModelInfo(info, 0);
    model.setTargetColorSpec(lumf::resource::ColorSpec::sRGB_E(), false);
    const struct {
        int key;
        std::uint64_t channels;
        Type::value_type type;
    } parameters[] = {
        { 1, 3, Type::Normal },
        { 0, 3, Type::Color },
        { 2, 3, Type::Color },
        { 5, 1, Type::Lobe },
        { 6, 1, Type::Fresnel },
        { 25, 1, Type::Alpha },
        { 13, 3, Type::Color },
    };
    unsigned seed = 46;
    for (const auto& parameter : parameters)
        model.parameter(std::size_t(parameter.key))
            = randomTexture(size, parameter.channels, parameter.type, seed++);

    lumf::decoding::v1_9::detail::TextureRecord record;
    lumf::decoding::v1_9::detail::UniformMap uniforms;
    const lumf::ImageOrigin origin(lumf::ImageOrigin::TOP_LEFT);
    // A first fill outside the timing tells the channel count.
    if (!model.fillTextureRecord(0, 1, record, origin, uniforms)) {
        std::fprintf(stderr, "the packed parameter texture could not be made\n");
        return 1;
    }
    // Each fill makes the record anew: keep the layer count, not the image.
    const std::uint64_t layers = record.halfImages.front().getDepth();
    const std::uint64_t count = size * size * layers * 4;
    std::vector<float> floats(count, 0.25f);
    std::vector<Imath::half> halves(count);
    const auto [packing, converting] = ov::bench::bestOfAlternating(
        3, [&] { model.fillTextureRecord(0, 1, record, origin, uniforms); },
        [&] {
            for (std::uint64_t i = 0; i < count; ++i)
                halves[i] = Imath::half(floats[i]);
        });
    std::printf("svbrdfTex %llu x %llu, %llu layers (%llu values)\n",
        static_cast<unsigned long long>(size), static_cast<unsigned long long>(size),
        static_cast<unsigned long long>(layers), static_cast<unsigned long long>(count));
    std::printf("packing %.1f ms, float-to-half %.1f ms, ratio %.2f (target <= 3)\n", packing * 1e3,
        converting * 1e3, packing / converting);
    return 0;
}
