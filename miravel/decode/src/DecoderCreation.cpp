/*
 * Turns a representation node, a resource item or a class name into a decoder that the caller
 * owns. The loading functions share one path: find a factory in a registry, let the new decoder
 * load itself, and return it only when that load reported success, so a non-null result from them
 * is loaded. Null stands for a missing input, an unknown kind or a failed load alike, and callers
 * cannot tell these apart from the result. Overloads without a registry argument forward to the
 * shared registries. The support queries create a decoder just to ask it and destroy it again on
 * return, without loading anything.
 */
#include <miravel/decode/DecoderCreation.h>

#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/RepresentationQueries.h>
#include <lumf/resource/LumfRepresentationItem.h>
#include <lumf/resource/RepresentationVersions.h>

namespace MIRAVEL::decode {

namespace {

/// The registry's decoder for the node's class (enclosing representations
/// asked), else for its own type key; owned by the caller.
template <class Factory>
auto decoderForNode(
    const std::map<std::string, Factory>& registry, const lumf::LumfRepresentationNode& node)
{
    // The factory type is a function pointer, so `Factory()()` names the interface pointer it
    // returns. It stands inside decltype and is not evaluated; no null factory is called. The
    // class lookup comes first, so an entry under the class name wins over one under the type key.
    std::unique_ptr<std::remove_pointer_t<decltype(Factory()())>> decoder(
        createDecoderByName(registry, lumf::getRepresentationClass(node, true).string()));
    if (!decoder)
        decoder.reset(createDecoderByName(registry, node.getTypeKey()));
    // May still be null when neither name is registered, so the callers test it before use.
    return decoder;
}

/// The node's decoder when the node is present and of a supported version.
template <class Factory>
auto checkedDecoderForNode(
    const std::map<std::string, Factory>& registry, lumf::LumfRepresentationNode* node)
{
    using Decoder = std::remove_pointer_t<decltype(Factory()())>;
    // The null test has to stand first, since the node is dereferenced further down. The typed
    // empty pointer is needed because both returns must deduce the same type for `auto`; a bare
    // nullptr would not compile.
    if (!node || !lumf::isRepresentationVersionSupported(node))
        return std::unique_ptr<Decoder>();
    return decoderForNode(registry, *node);
}

// Looks up by class name alone, for callers that have no node and so no type key to fall back on.
// Null when the name is not registered; the decoder is not loaded yet.
template <class Factory>
auto decoderForClass(const std::map<std::string, Factory>& registry,
    const lumf::RepresentationClass& representationClass)
{
    return std::unique_ptr<std::remove_pointer_t<decltype(Factory()())>>(
        createDecoderByName(registry, representationClass.string()));
}

/// The decoder when `loaded` is true; else it is destroyed. A throwing load
/// leaves through the unique pointer, which destroys the decoder too.
template <class Decoder>
std::unique_ptr<Decoder> keepIfLoaded(std::unique_ptr<Decoder> decoder, bool loaded)
{
    // The decoder arrives by value, so this function already owns it, and resetting destroys a
    // half-loaded object before the caller could see it.
    if (!loaded)
        decoder.reset();
    return decoder;
}

} // namespace

// Null comes back for a null node, an unsupported version, a kind the registry does not know, or a
// load that reports failure. Taking the registry as an argument lets a caller use another set of
// decoders than the shared one.
std::unique_ptr<CPUDecoderInterface> createCpuDecoder(const CpuDecoderRegistry& registry,
    lumf::LumfRepresentationNode* node, const ColorSpecPtr& targetSpec,
    const lumf::ImageOrigin& origin, ov::ProgressListener* progress)
{
    auto decoder = checkedDecoderForNode(registry, node);
    if (!decoder)
        return nullptr;
    // The flag is taken in a statement of its own, before the decoder is moved. Written as one
    // call, the move into the parameter and the load through the same pointer would have no fixed
    // order.
    const bool loaded = decoder->createFromRepresentationNode(node, targetSpec, origin, progress);
    return keepIfLoaded(std::move(decoder), loaded);
}

std::unique_ptr<CPUDecoderInterface> createCpuDecoder(lumf::LumfRepresentationNode* node,
    const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin, ov::ProgressListener* progress)
{
    return createCpuDecoder(cpuDecoderRegistry(), node, targetSpec, origin, progress);
}

// Loads from a resource item instead of a node. The lookup goes by the item's class name alone,
// and the decoder is filled through its item entry point, which a decoder kind may not support;
// cpuDecoderSupportsItems answers that beforehand.
std::unique_ptr<CPUDecoderInterface> createCpuDecoderFromItem(const CpuDecoderRegistry& registry,
    lumf::resource::LumfRepresentationItem* item, const ColorSpecPtr& targetSpec,
    const lumf::ImageOrigin& origin, ov::ProgressListener* progress)
{
    if (!item)
        return nullptr;
    auto decoder = decoderForClass(registry, item->getRepresentationClass(false));
    if (!decoder)
        return nullptr;
    const bool loaded = decoder->createFromRepresentationItem(item, targetSpec, origin, progress);
    return keepIfLoaded(std::move(decoder), loaded);
}

std::unique_ptr<CPUDecoderInterface> createCpuDecoderFromItem(
    lumf::resource::LumfRepresentationItem* item, const ColorSpecPtr& targetSpec,
    const lumf::ImageOrigin& origin, ov::ProgressListener* progress)
{
    return createCpuDecoderFromItem(cpuDecoderRegistry(), item, targetSpec, origin, progress);
}

// Follows the same steps as createCpuDecoder, with the shader target handed on to the load because
// the textures and uniforms can depend on it.
std::unique_ptr<TextureDecoderInterface> createTextureDecoder(
    const TextureDecoderRegistry& registry, lumf::LumfRepresentationNode* node,
    const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin, int shaderTarget,
    ov::ProgressListener* progress)
{
    auto decoder = checkedDecoderForNode(registry, node);
    if (!decoder)
        return nullptr;
    const bool loaded
        = decoder->loadFromRepresentationNode(node, targetSpec, origin, shaderTarget, progress);
    return keepIfLoaded(std::move(decoder), loaded);
}

std::unique_ptr<TextureDecoderInterface> createTextureDecoder(lumf::LumfRepresentationNode* node,
    const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin, int shaderTarget,
    ov::ProgressListener* progress)
{
    return createTextureDecoder(
        textureDecoderRegistry(), node, targetSpec, origin, shaderTarget, progress);
}

// Tries to reuse what a CPU decoder has already loaded, and reads from the node when the texture
// decoder declines. The CPU decoder is required even for the second way, as it supplies the target
// colour spec and the origin; without it the result is null. It is borrowed and stays with the
// caller.
std::unique_ptr<TextureDecoderInterface> createTextureDecoderWithFallback(
    const TextureDecoderRegistry& registry, lumf::LumfRepresentationNode* node,
    CPUDecoderInterface* cpuDecoder, int shaderTarget, ov::ProgressListener* progress)
{
    if (!cpuDecoder)
        return nullptr;
    auto decoder = checkedDecoderForNode(registry, node);
    if (!decoder)
        return nullptr;
    // A refusal leaves the decoder in place, and the same object is then loaded from the node. A
    // load must therefore discard what a failed earlier attempt left behind, as
    // FactorizedBtfTextures::loadCommon does by clearing its textures and uniforms.
    if (decoder->loadFromCpuDecoder(node, cpuDecoder, shaderTarget, progress))
        return decoder;
    // The texture decoder gets the CPU decoder's target and origin either way.
    const bool loaded = decoder->loadFromRepresentationNode(node, cpuDecoder->getTargetColorSpec(),
        cpuDecoder->getTextureOrigin(), shaderTarget, progress);
    return keepIfLoaded(std::move(decoder), loaded);
}

std::unique_ptr<TextureDecoderInterface> createTextureDecoderWithFallback(
    lumf::LumfRepresentationNode* node, CPUDecoderInterface* cpuDecoder, int shaderTarget,
    ov::ProgressListener* progress)
{
    return createTextureDecoderWithFallback(
        textureDecoderRegistry(), node, cpuDecoder, shaderTarget, progress);
}

std::unique_ptr<TextureDecoderInterface> createTextureDecoderFromItem(
    const TextureDecoderRegistry& registry, lumf::resource::LumfRepresentationItem* item,
    const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin, int shaderTarget,
    ov::ProgressListener* progress)
{
    if (!item)
        return nullptr;
    auto decoder = decoderForClass(registry, item->getRepresentationClass(false));
    if (!decoder)
        return nullptr;
    const bool loaded
        = decoder->createFromRepresentationItem(item, targetSpec, origin, shaderTarget, progress);
    return keepIfLoaded(std::move(decoder), loaded);
}

std::unique_ptr<TextureDecoderInterface> createTextureDecoderFromItem(
    lumf::resource::LumfRepresentationItem* item, const ColorSpecPtr& targetSpec,
    const lumf::ImageOrigin& origin, int shaderTarget, ov::ProgressListener* progress)
{
    return createTextureDecoderFromItem(
        textureDecoderRegistry(), item, targetSpec, origin, shaderTarget, progress);
}

// The result is not loaded, unlike that of the create functions: the caller has to run one of its
// load methods before using it. Null when the class is not registered.
std::unique_ptr<TextureDecoderInterface> newTextureDecoderByClassName(
    const lumf::RepresentationClass& representationClass)
{
    return decoderForClass(textureDecoderRegistry(), representationClass);
}

// An unregistered class gives a null decoder and so answers false. The short-circuit keeps the
// query from being called on null.
bool cpuDecoderSupportsItems(const lumf::RepresentationClass& representationClass)
{
    const auto decoder = decoderForClass(cpuDecoderRegistry(), representationClass);
    return decoder && decoder->supportsRepresentationItem();
}

bool textureDecoderSupportsItems(const lumf::RepresentationClass& representationClass)
{
    const auto decoder = decoderForClass(textureDecoderRegistry(), representationClass);
    return decoder && decoder->supportsRepresentationItem();
}

// Uses the plain node lookup, so the representation version that createCpuDecoder tests plays no
// part in this answer.
bool cpuDecoderSupportsNode(lumf::LumfRepresentationNode* node)
{
    if (!node)
        return false;
    const auto decoder = decoderForNode(cpuDecoderRegistry(), *node);
    return decoder && decoder->supportsRepresentationNode(node);
}

} // namespace MIRAVEL::decode
