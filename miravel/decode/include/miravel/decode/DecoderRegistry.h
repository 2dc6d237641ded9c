#pragma once

#include <lumf/RegisterDecoderFactory.h>
#include <lumf/decoding/CPUDecoderInterface.h>
#include <lumf/decoding/TextureDecoderInterface.h>

#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace MIRAVEL::decode {

/// Makes a new, unloaded decoder; the caller owns it.
using CpuDecoderFactory = lumf::decoding::v1_9::detail::CPUDecoderInterface* (*)();
using TextureDecoderFactory = lumf::decoding::v1_9::detail::TextureDecoderInterface* (*)();

/// Decoder factories by representation class name (or, for the factorised
/// BTFs, node type key).
using CpuDecoderRegistry = std::map<std::string, CpuDecoderFactory>;
using TextureDecoderRegistry = std::map<std::string, TextureDecoderFactory>;

/// The two process-wide registries. Built during static initialisation,
/// before `main`, and never changed afterwards, so any thread may read them
/// without a lock.
const CpuDecoderRegistry& cpuDecoderRegistry();
const TextureDecoderRegistry& textureDecoderRegistry();

/// Fills `registry` from empty with the rows in order. Throws
/// std::invalid_argument "name already registered" at the first name that
/// is already there.
template <class Factory>
void buildDecoderRegistry(std::map<std::string, Factory>& registry,
    const std::vector<std::pair<std::string, Factory>>& rows)
{
    registry.clear();
    for (const auto& [name, factory] : rows)
        if (!registerDecoderFactory(registry, name, factory))
            throw std::invalid_argument("name already registered");
}

/// The built-in rows: CarPaint, CarPaint2, Layered, com.orvane.Dfmf,
/// com.orvane.Dpvf, SVBRDF, EnergyPreservingSVBRDF, TransmissiveLayered.
void buildCpuDecoderRegistry(CpuDecoderRegistry& registry);
/// CarPaint, CarPaint2, com.orvane.Dfmf, com.orvane.Dpvf, SVBRDF,
/// EnergyPreservingSVBRDF, SVBSDF, TransmissiveLayered, Volumetric.
void buildTextureDecoderRegistry(TextureDecoderRegistry& registry);

/// The factory's new decoder for `name`, null when the name is absent.
template <class Factory>
auto createDecoderByName(const std::map<std::string, Factory>& registry, const std::string& name)
    -> decltype(Factory()())
{
    const auto found = registry.find(name);
    return found == registry.end() ? nullptr : found->second();
}

} // namespace MIRAVEL::decode
