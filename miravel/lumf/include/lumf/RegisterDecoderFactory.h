#pragma once

// The decoders' registry insertion, kept with the material file: its
// node-type registry, below the decoders, inserts through it too.

#include <map>
#include <string>

namespace MIRAVEL::decode {

/// Inserts (name, factory) into a registry map when the name is absent and
/// answers true; answers false and changes nothing when it is present. The
/// caller decides what a duplicate means (the registries built before `main`
/// throw std::invalid_argument "name already registered"). A map at its
/// largest size throws std::length_error.
template <class Factory>
bool registerDecoderFactory(
    std::map<std::string, Factory>& registry, const std::string& name, Factory factory)
{
    return registry.emplace(name, factory).second;
}

} // namespace MIRAVEL::decode
