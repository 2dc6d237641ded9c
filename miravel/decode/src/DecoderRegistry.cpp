/*
 * Maps type keys to factory functions for the CPU and the texture decoders. Template helpers turn
 * a decoder class into a table row, the build functions fill a registry from those rows, and the
 * two accessors hand out one shared, constant instance of each. Code that needs its own registry
 * can call the build functions directly.
 */
#include <miravel/decode/DecoderRegistry.h>

#include <miravel/decode/CarPaintDecoders.h>
#include <miravel/decode/FactorizedBtfDecoders.h>
#include <miravel/decode/SvbrdfDecoders.h>
#include <miravel/decode/VolumetricTextures.h>

namespace MIRAVEL::decode {

namespace {

// Returns a raw owning pointer so that its address fits the factory type; the caller must take it
// over, as DecoderCreation does with a unique pointer.
template <class Decoder> lumf::decoding::v1_9::detail::CPUDecoderInterface* makeCpu()
{
    return new Decoder();
}

template <class Decoder> lumf::decoding::v1_9::detail::TextureDecoderInterface* makeTexture()
{
    return new Decoder();
}

// The key comes from the class itself, so a row cannot pair one decoder's key with another's
// factory.
template <class Decoder> std::pair<std::string, CpuDecoderFactory> cpuRow()
{
    return { Decoder::key(), &makeCpu<Decoder> };
}

template <class Decoder> std::pair<std::string, TextureDecoderFactory> textureRow()
{
    return { Decoder::key(), &makeTexture<Decoder> };
}

} // namespace

// A decoder missing here cannot be found by name in the shared registry. The two lists differ:
// LayeredCPU has no texture counterpart, and the Svbsdf and volumetric textures have no CPU one.
void buildCpuDecoderRegistry(CpuDecoderRegistry& registry)
{
    buildDecoderRegistry(registry,
        { cpuRow<CarPaintCPU>(), cpuRow<Cpa2CPU>(), cpuRow<LayeredCPU>(), cpuRow<DfmfCPU>(),
            cpuRow<DpvfCPU>(), cpuRow<SvbrdfCPU>(), cpuRow<EPSvbrdfCPU>(),
            cpuRow<TransmissiveLayeredCPU>() });
}

void buildTextureDecoderRegistry(TextureDecoderRegistry& registry)
{
    buildDecoderRegistry(registry,
        { textureRow<CarPaintTextures>(), textureRow<Cpa2Textures>(), textureRow<DfmfTextures>(),
            textureRow<DpvfTextures>(), textureRow<SvbrdfTextures>(),
            textureRow<EPSvbrdfTextures>(), textureRow<SvbsdfTextures>(),
            textureRow<TransmissiveLayeredTextures>(), textureRow<VolumetricTextures>() });
}

const CpuDecoderRegistry& cpuDecoderRegistry()
{
    // A function-local static is built once, on first use, and concurrent first callers wait for
    // it. The lambda lets the finished map be const.
    static const CpuDecoderRegistry registry = [] {
        CpuDecoderRegistry built;
        buildCpuDecoderRegistry(built);
        return built;
    }();
    return registry;
}

const TextureDecoderRegistry& textureDecoderRegistry()
{
    static const TextureDecoderRegistry registry = [] {
        TextureDecoderRegistry built;
        buildTextureDecoderRegistry(built);
        return built;
    }();
    return registry;
}

namespace {

// Both registries are complete before `main`; the accessors would also build
// them on a first use during another unit's static initialisation.
[[maybe_unused]] const bool registriesBuilt
    = (cpuDecoderRegistry(), textureDecoderRegistry(), true);

} // namespace

} // namespace MIRAVEL::decode
