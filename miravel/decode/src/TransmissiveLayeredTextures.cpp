/*
 * Builds decoders for a material of coats over an optional base. TransmissiveLayeredTextures
 * checks the item's class, loads it into a LayeredRepresentation and keeps records just for the
 * alpha and height filters; createLayerDecoder then turns one layer at a time into a decoder of
 * its own. SvbsdfTextures is the decoder for a coat and gets its content through fillFromLayer, as
 * its item load ends in a refusal. Layer decoders reuse the target spec, origin and shader target
 * kept by the load, so the load has to come first.
 */
#include <miravel/decode/SvbrdfDecoders.h>

#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/RepresentationQueries.h>
#include <lumf/resource/LumfMaterialItem.h>
#include <lumf/resource/LumfRepresentationItem.h>
#include <miravel/brdf/CoatingLayer.h>
#include <miravel/decode/DecoderCreation.h>
#include <miravel/decode/LayeredRepresentation.h>
#include <miravel/utils/Logger.h>
#include <ov/base/ProgressListener.h>

#include <exception>

// The decoders of a coat over a base: the layered one holds the filters'
// textures and makes a decoder per layer; the coat's own decoder fills the
// coat's settings and, for targets other than the renderer's, its textures.

namespace MIRAVEL::decode {

namespace {

using Severity = base::logging::Severity;

// The text in after lands inside the parentheses, directly behind the version, so it must bring
// its own leading space. An empty string simply closes the message.
void logUnsupported(
    utils::Logger& logger, const lumf::resource::LumfRepresentationItem& item, const wchar_t* after)
{
    MIRAVEL_LOG(logger, Severity::error)
        << L"Unsupported representation (class " << item.getRepresentationClass(false).wstring()
        << L", version " << item.getVersion().toString(true) << after << L")!";
}

// Converts the extents to the two-element arrays that initialize takes, with pixel counts as
// 32-bit integers and millimetres as float.
bool initializeFromSizes(DecoderBase& decoder, const lumf::resource::PixelExtent& pixels,
    const lumf::resource::SizeMM& sizeMM, const ColorSpecPtr& targetSpec,
    const lumf::ImageOrigin& origin)
{
    const std::int32_t sizePixel[2] = { std::int32_t(pixels.first), std::int32_t(pixels.second) };
    const float size[2] = { float(sizeMM.first), float(sizeMM.second) };
    return decoder.initialize(sizePixel, size, targetSpec, origin);
}

} // namespace

bool SvbsdfTextures::loadFromRepresentationNode(lumf::LumfRepresentationNode* node,
    const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin, int shaderTarget,
    ov::ProgressListener* progress)
{
    if (!node)
        return false;
    MIRAVEL_LOG(logger(), Severity::info)
        << L"Loading data for Lumf representation " << node->getName().c_str() << L": "
        << lumf::getRepresentationClass(*node, true).wstring() << L" ("
        << lumf::getRepresentationDescription(*node) << L")";
    // The item lives on the stack, so createFromRepresentationItem may use the pointer only during
    // this call.
    lumf::resource::LumfRepresentationItem item(node, nullptr);
    return createFromRepresentationItem(&item, targetSpec, origin, shaderTarget, progress);
}

bool SvbsdfTextures::createFromRepresentationItem(lumf::resource::LumfRepresentationItem* item,
    const ColorSpecPtr&, const lumf::ImageOrigin&, int, ov::ProgressListener*)
{
    if (item)
        logUnsupported(logger(), *item, L" not supported as root representation");
    // A coat cannot stand alone as the root of a material, so the result is false with or without
    // an item; only a real item is worth a log entry.
    return false;
}

bool SvbsdfTextures::fillFromLayer(const std::shared_ptr<brdf::BSDFLayer>& layer,
    const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin, int shaderTarget,
    ov::ProgressListener* progress)
{
    if (!layer)
        return false;
    MIRAVEL_LOG(logger(), Severity::info)
        << L"Creating texture decoder for Lumf representation: " << L"SVBSDF";
    m_shaderTarget = shaderTarget;
    if (!initializeFromSizes(*this, layer->getSizePixels(), layer->getSizeMM(), targetSpec, origin))
        return false;
    // Shares ownership of the layer, so it stays alive even if the layered decoder that supplied
    // it loads something else or is destroyed.
    m_layer = layer;
    m_textures.clear();
    m_coatTransmissionVariant = layer->getTransmissionModel();
    m_coatRefractionVariant = layer->getTransmissionVariant();
    m_specularModel = layer->getSpecularModel();
    m_specularModelVariant = layer->getSpecularVariant();
    m_fresnelVariant = layer->getFresnelVariant();

    // The settings above come from the general layer interface, but the textures exist only on a
    // CoatingLayer. For another kind of layer progress still runs to 1.0, while the false result
    // makes createLayerDecoder drop this decoder.
    auto* coating = dynamic_cast<brdf::CoatingLayer*>(layer.get());
    if (!coating) {
        if (progress)
            progress->setProgress(1.0);
        return false;
    }
    lumf::resource::SizeMM sizeMM = coating->getSizeMM();
    coating->prepareTextures(shaderTarget == ID_MIRAVEL_GLSL ? 15 : 1, origin,
        coating->getSizePixels(), sizeMM, targetSpec);
    // For this target the decoder succeeds with an empty texture list: the coat has been prepared
    // and its settings copied, but no records are made from it.
    if (shaderTarget == ID_MIRAVEL_GLSL)
        return true;

    // Building the table calls all six getters before the first texture is retrieved. Each entry
    // carries the progress value that applies once it has been handled.
    const struct {
        const char* name;
        lumf::resource::ResourcePtr resource;
        double progressAfter;
    } records[] = {
        { "IOR", coating->getIorTexture(true), 1.0 / 6.0 },
        { "Normal", coating->getNormalTexture(true), 1.0 / 3.0 },
        { "TransmissionColor", coating->getTransmissionColorTexture(false), 0.5 },
        { "TransmissionRoughness", coating->getTransmissionLobeTexture(false), 2.0 / 3.0 },
        { "SpecularRoughness", coating->getSpecularLobeTexture(false), 5.0 / 6.0 },
        { "InternalReflectionAmount", coating->getInternalReflectionTexture(false), 1.0 },
    };
    for (const auto& record : records) {
        // A coat may lack some of these resources. A missing one adds no record but still moves
        // progress on: without a normal texture it goes from 1/6 to 1/3 all the same. Look records
        // up by name, since their positions shift.
        if (record.resource) {
            m_textures.emplace_back();
            retrieveTexture(*this, m_textures.back(), *record.resource, record.name, 0);
        }
        if (progress)
            progress->setProgress(record.progressAfter);
    }
    return true;
}

// Starts with an empty representation so that the queries below can dereference m_layered before
// anything has been loaded.
TransmissiveLayeredTextures::TransmissiveLayeredTextures()
    : m_layered(std::make_unique<LayeredRepresentation>())
{
}

TransmissiveLayeredTextures::~TransmissiveLayeredTextures() = default;

bool TransmissiveLayeredTextures::hasAlpha() const
{
    return static_cast<bool>(m_layered->alpha);
}

bool TransmissiveLayeredTextures::hasHeightMap() const
{
    return static_cast<bool>(m_layered->height);
}

// The base counts as one more decoder behind the coats. Two coats and a base give 3, with indices
// 0 and 1 for the coats and 2 for the base, which is the order createLayerDecoder expects.
std::uint64_t TransmissiveLayeredTextures::getNumLayerDecoders() const
{
    return m_layered->getLayerCount() + (m_layered->getBase() ? 1 : 0);
}

lumf::RepresentationClass TransmissiveLayeredTextures::getBaseRepresentationClass() const
{
    const auto base = m_layered->getBase();
    return base ? base->getRepresentationClass(false) : lumf::RepresentationClass();
}

bool TransmissiveLayeredTextures::loadFromRepresentationNode(lumf::LumfRepresentationNode* node,
    const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin, int shaderTarget,
    ov::ProgressListener* progress)
{
    if (!node)
        return false;
    MIRAVEL_LOG(logger(), Severity::info)
        << L"Loading data for Lumf representation " << node->getName().c_str() << L": "
        << lumf::getRepresentationClass(*node, true).wstring();
    // The material must outlive the call below, which works on an item pointer obtained from it.
    const lumf::resource::LumfMaterialItem material(node);
    return createFromRepresentationItem(
        material.getRepresentation(0), targetSpec, origin, shaderTarget, progress);
}

bool TransmissiveLayeredTextures::createFromRepresentationItem(
    lumf::resource::LumfRepresentationItem* item, const ColorSpecPtr& targetSpec,
    const lumf::ImageOrigin& origin, int shaderTarget, ov::ProgressListener* progress)
{
    if (!item)
        return false;
    // Unlike the log line further down, a mismatch is reported as an error and stops before any
    // member has been changed.
    if (!item->isValidRepresentation()
        || item->getRepresentationClass(false) != lumf::RepresentationClass::TransmissiveLayered) {
        logUnsupported(logger(), *item, L"");
        return false;
    }
    MIRAVEL_LOG(logger(), Severity::info) << L"Creating texture decoder for Lumf representation: "
                                          << item->getRepresentationClass(false).wstring();
    m_shaderTarget = shaderTarget;
    if (!initializeFromSizes(
            *this, item->getMaxSizePixels(), item->getMaxSizeMM(), targetSpec, origin))
        return false;
    try {
        // Loads into a local object first. If loadFromItem throws, the move is never reached and
        // m_layered keeps the representation it had.
        auto layered = std::make_unique<LayeredRepresentation>();
        layered->loadFromItem(item, progress);
        m_layered = std::move(layered);
        m_textures.clear();
        if (m_layered->alpha) {
            m_textures.emplace_back();
            retrieveTexture(*this, m_textures.back(), *m_layered->alpha, "Alpha", 0);
        }
        // Both filters are optional, so the height record sits at index 1 behind an alpha record,
        // but at index 0 without one.
        if (m_layered->height) {
            m_textures.emplace_back();
            retrieveTexture(*this, m_textures.back(), *m_layered->height, "Height", 0);
        }
        // Exceptions from loading and from retrieveTexture end in the handler below, which logs
        // them and turns them into a false result.
        return true;
    } catch (const std::exception& error) {
        MIRAVEL_LOG(logger(), Severity::error) << error.what();
        return false;
    }
}

void TransmissiveLayeredTextures::createLayerDecoder(
    std::unique_ptr<TextureDecoderInterface>& out, unsigned index, ov::ProgressListener* progress)
{
    // Cleared first, so a null pointer tells the caller that the index was out of range or that
    // the layer could not be decoded.
    out.reset();
    const std::size_t coats = m_layered->getLayerCount();
    if (index < coats) {
        auto coat = std::make_unique<SvbsdfTextures>();
        if (coat->fillFromLayer(m_layered->getLayer(index), m_targetColorSpec, m_textureOrigin,
                m_shaderTarget, progress))
            out = std::move(coat);
        return;
    }
    // The index just past the last coat means the base. Its decoder is chosen from the item by the
    // general factory, because a base can be of another class than the coats.
    if (index == coats && m_layered->getBase())
        out = createTextureDecoderFromItem(m_layered->getBase().get(), m_targetColorSpec,
            m_textureOrigin, m_shaderTarget, progress);
}

} // namespace MIRAVEL::decode
