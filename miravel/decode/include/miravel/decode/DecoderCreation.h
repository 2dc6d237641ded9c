#pragma once

#include <miravel/decode/DecoderBase.h>
#include <miravel/decode/DecoderRegistry.h>

#include <lumf/RepresentationClass.h>

#include <memory>

namespace MIRAVEL::decode {

using lumf::decoding::v1_9::detail::CPUDecoderInterface;
using lumf::decoding::v1_9::detail::TextureDecoderInterface;

// Creation: a representation node or item becomes a loaded decoder, or
// null. Nodes are looked up by their representation class (asking enclosing
// representations), then by their own type key; items by their own class
// only. Nodes whose "Version" (or, without one, the version their features
// need) lies outside 0.1.0 .. 1.9.0 get null, items are not checked. A load
// that answers false destroys the decoder and gives null; a load that
// throws destroys it and the exception continues. Nothing logs here: the
// decoders log their loads. The overloads with a registry serve tests; the
// others use the process-wide registries.

std::unique_ptr<CPUDecoderInterface> createCpuDecoder(const CpuDecoderRegistry& registry,
    lumf::LumfRepresentationNode* node, const ColorSpecPtr& targetSpec,
    const lumf::ImageOrigin& origin, ov::ProgressListener* progress);
std::unique_ptr<CPUDecoderInterface> createCpuDecoder(lumf::LumfRepresentationNode* node,
    const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin,
    ov::ProgressListener* progress);

std::unique_ptr<CPUDecoderInterface> createCpuDecoderFromItem(const CpuDecoderRegistry& registry,
    lumf::resource::LumfRepresentationItem* item, const ColorSpecPtr& targetSpec,
    const lumf::ImageOrigin& origin, ov::ProgressListener* progress);
std::unique_ptr<CPUDecoderInterface> createCpuDecoderFromItem(
    lumf::resource::LumfRepresentationItem* item, const ColorSpecPtr& targetSpec,
    const lumf::ImageOrigin& origin, ov::ProgressListener* progress);

std::unique_ptr<TextureDecoderInterface> createTextureDecoder(
    const TextureDecoderRegistry& registry, lumf::LumfRepresentationNode* node,
    const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin, int shaderTarget,
    ov::ProgressListener* progress);
std::unique_ptr<TextureDecoderInterface> createTextureDecoder(lumf::LumfRepresentationNode* node,
    const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin, int shaderTarget,
    ov::ProgressListener* progress);

/// Tries `loadFromCpuDecoder` with the loaded `cpuDecoder`, then
/// `loadFromRepresentationNode` with its target specification and origin;
/// null without a CPU decoder.
std::unique_ptr<TextureDecoderInterface> createTextureDecoderWithFallback(
    const TextureDecoderRegistry& registry, lumf::LumfRepresentationNode* node,
    CPUDecoderInterface* cpuDecoder, int shaderTarget, ov::ProgressListener* progress);
std::unique_ptr<TextureDecoderInterface> createTextureDecoderWithFallback(
    lumf::LumfRepresentationNode* node, CPUDecoderInterface* cpuDecoder, int shaderTarget,
    ov::ProgressListener* progress);

std::unique_ptr<TextureDecoderInterface> createTextureDecoderFromItem(
    const TextureDecoderRegistry& registry, lumf::resource::LumfRepresentationItem* item,
    const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin, int shaderTarget,
    ov::ProgressListener* progress);
std::unique_ptr<TextureDecoderInterface> createTextureDecoderFromItem(
    lumf::resource::LumfRepresentationItem* item, const ColorSpecPtr& targetSpec,
    const lumf::ImageOrigin& origin, int shaderTarget, ov::ProgressListener* progress);

/// The registry's new, unloaded texture decoder for the class, or null; the
/// caller loads it through its concrete class.
std::unique_ptr<TextureDecoderInterface> newTextureDecoderByClassName(
    const lumf::RepresentationClass& representationClass);

/// Whether the class's decoder loads from items (false without a decoder).
bool cpuDecoderSupportsItems(const lumf::RepresentationClass& representationClass);
bool textureDecoderSupportsItems(const lumf::RepresentationClass& representationClass);
/// Whether the node's CPU decoder takes it (false for null or no decoder).
bool cpuDecoderSupportsNode(lumf::LumfRepresentationNode* node);

} // namespace MIRAVEL::decode
