// Loading: finding the representation, the node and item decoding roads,
// their common end and the sources a scene file embeds.

#include <miravel/mview/LumfMaterial.h>

#include <miravel/mview/DiffuseMaterial.h>
#include <miravel/mview/EnvironmentPicture.h>
#include <miravel/mview/LumfMaterialHighGloss.h>
#include <miravel/mview/LumfMaterialSpectra.h>

#include "GlobalLog.h"

#include <miravel/decode/DecoderCreation.h>
#include <miravel/utils/Logger.h>

#include <lumf/LumfFile.h>
#include <lumf/MaterialFileError.h>
#include <lumf/decoding/CPUDecoderInterface.h>
#include <lumf/decoding/TextureDecoderInterface.h>
#include <lumf/node/CollectionNodes.h>
#include <lumf/node/ColorSpecNodes.h>
#include <lumf/node/MaterialNodes.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/RepresentationQueries.h>
#include <lumf/resource/ColorSpec.h>
#include <lumf/resource/EnumNameTables.h>
#include <lumf/resource/LumfMaterialItem.h>
#include <lumf/resource/LumfRepresentationItem.h>
#include <lumf/resource/SpectrumNodeReading.h>

#include <ov/base/PathText.h>
#include <ov/base/StringConversion.h>

#include <boost/format.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <locale>
#include <stdexcept>

namespace MIRAVEL::mview {
namespace {

using ::base::logging::Severity;
using lumf::ImageOrigin;
using lumf::LumfMaterialNode;
using lumf::LumfRepresentationNode;
using lumf::resource::LumfMaterialItem;
using lumf::resource::LumfRepresentationItem;

constexpr int kFallbackPixels = 1024;
// Replaces an extent of exactly 0 in finishLoading, which later divides by the extent to get the
// resolution of the fallback picture.
constexpr float kDefaultSizeMm = 40.0f;

using detail::log;

// Gives null when the file has no materials node, when the name is unknown and when the child of
// that name is not a material. Callers may pass the result straight to findRepresentationOf, which
// accepts null.
LumfMaterialNode* findMaterial(const lumf::LumfFile& file, const std::string& name)
{
    auto* materials = file.findMaterialsNode();
    return materials ? dynamic_cast<LumfMaterialNode*>(materials->getChild(name)) : nullptr;
}

// Representations are stored as children named after their decimal index, so index 2 is looked up
// as "2". A null material or a negative index gives null, which lets findRepresentation pass on a
// failed lookup without checks of its own.
LumfRepresentationNode* findRepresentationOf(LumfMaterialNode* material, int index)
{
    if (!material || index < 0)
        return nullptr;
    auto* representations = material->getRepresentationsNode(false);
    if (!representations)
        return nullptr;
    return dynamic_cast<LumfRepresentationNode*>(representations->getChild(std::to_string(index)));
}

/// The preferred representation's position among the material's, or -1.
int preferredRepresentationIndex(LumfMaterialNode* material)
{
    if (!material)
        return -1;
    const auto* preferred = material->getPreferredRepresentation();
    if (!preferred)
        return -1;
    // The match is by node address: each listed index is looked up again and compared with the
    // preferred node. It therefore depends on both lookups handing out the same object.
    for (const auto index : material->getRepresentationList())
        if (findRepresentationOf(material, static_cast<int>(index)) == preferred)
            return static_cast<int>(index);
    return -1;
}

// A failure is only logged. Loading goes on with the spectra as they stood before the attempt.
void reportComputedSpectra(bool computed)
{
    if (computed)
        log(Severity::info, L"Computed example spectra on the fly");
    else
        log(Severity::error, L"Computing example spectra on the fly failed!");
}

/// Real-time adaptations of a representation copy have no rules yet: the
/// copy stays as it is and the item itself is decoded.
bool adaptForRealTime(LumfRepresentationItem&)
{
    return false;
}

// The result is null for a null spec and for one that is not non-spectral, so m_colorSpec may end
// up empty and has to be tested before use.
boost::shared_ptr<const lumf::resource::NonSpectralColorSpec> asNonSpectral(
    const boost::shared_ptr<const lumf::resource::ColorSpec>& spec)
{
    return boost::dynamic_pointer_cast<const lumf::resource::NonSpectralColorSpec>(spec);
}

} // namespace

LumfMaterial::LumfBlobSource::LumfBlobSource(
    std::vector<char> bytes, std::string materialName, int representationIndex, std::wstring path)
    : m_bytes(std::move(bytes))
    , m_materialName(std::move(materialName))
    , m_representationIndex(representationIndex)
    , m_path(std::move(path))
{
}

LumfMaterial::LumfItemSource::LumfItemSource(
    std::shared_ptr<LumfMaterialItem> item, int representationIndex)
    : m_item(std::move(item))
    , m_representationIndex(representationIndex)
{
}

std::string LumfMaterial::LumfItemSource::getMaterialName() const
{
    return m_item ? m_item->getMaterialName() : std::string();
}

std::wstring LumfMaterial::LumfItemSource::getSourceLabel() const
{
    // Material items keep no display name apart from their name.
    return ov::utf8_to_wstring(getMaterialName());
}

// Translates the position inside the item into the index the representation itself carries. The
// two can differ: loadFromFileItem stores position 0 whichever index was chosen in the file. A
// missing item, a negative position or a missing representation gives -1.
int LumfMaterial::LumfItemSource::getFileRepresentationIndex() const
{
    if (!m_item || m_representationIndex < 0)
        return -1;
    const auto* representation
        = m_item->getRepresentation(static_cast<std::size_t>(m_representationIndex));
    return representation ? representation->getIndex() : -1;
}

// Opens the file, settles which representation to use and decodes it by one of two roads: through
// a material item where the texture decoder supports the class as items, otherwise directly from
// the node. Errors from the lookup and from decoding leave as exceptions, unlike in loadFromItem.
void LumfMaterial::loadFromFileItem(const std::wstring& path, const std::string& materialName,
    int representationIndex, ov::ProgressListener* progress, bool enableGaussianHighGloss,
    bool keepSource)
{
    // Dropped before anything below can throw, so a failed load does not keep the source of the
    // previous material.
    m_source.reset();
    // Working copies, because findRepresentation overwrites them with the name and index it really
    // chose. The source and the display name below must use those, not the requested ones.
    std::string name = materialName;
    int index = representationIndex;
    {
        // The block limits the life of the file object: it is destroyed before createBlobSource
        // opens the same path again.
        const lumf::LumfFile file(ov::to_path(path), false, true, true);
        auto* node = findRepresentation(file, name, index);
        if (decode::textureDecoderSupportsItems(lumf::getRepresentationClass(*node, true))) {
            const auto item = makeMaterialItem(node);
            // A missing item becomes a null representation here, which prepareDecodingFromItem
            // rejects with an exception.
            auto* representation = item ? item->getRepresentation(0) : nullptr;
            prepareDecodingFromItem(representation, progress, enableGaussianHighGloss);
            if (keepSource)
                m_source = std::make_shared<const LumfItemSource>(item, 0);
        } else {
            prepareDecoding(node, progress);
        }
    }
    // Still empty only after the node road, since the item road has already stored its item. The
    // whole file is kept instead. If reading it fails, the source stays null but the load
    // succeeds.
    if (keepSource && !m_source)
        m_source = createBlobSource(path, name, index);
    // Must follow the decoding step, which sets the representation class that goes into the name.
    setNameWithClass(name);
    onLoaded();
}

// Decodes an item that is already in memory. Standard exceptions from decoding are logged and
// turned into false. A source that cannot be built does not count as a failure, because
// createItemSource handles its own errors and returns null.
bool LumfMaterial::loadFromItem(LumfRepresentationItem* item, const std::string& materialName,
    ov::ProgressListener* progress, bool enableGaussianHighGloss, bool keepSource)
{
    m_source.reset();
    try {
        prepareDecodingFromItem(item, progress, enableGaussianHighGloss);
        if (keepSource)
            m_source = createItemSource(item, materialName);
    } catch (const std::exception& error) {
        log(Severity::error, ov::utf8_to_wstring(error.what()));
        return false;
    }
    std::string name = materialName;
    // The item is not null here: prepareDecodingFromItem throws on null, and that path has already
    // returned false.
    if (name.empty())
        if (const auto* parent = dynamic_cast<const LumfMaterialItem*>(item->getParent()))
            name = parent->getMaterialName();
    setNameWithClass(name);
    return true;
}

// Builds names of the form "Name [Class]". It reads m_representationClass, so one of the prepare
// methods must have run first.
void LumfMaterial::setNameWithClass(const std::string& materialName)
{
    setName(ov::utf8_to_wstring(materialName) + L" [" + m_representationClass.wstring() + L"]");
}

// Both reference parameters are input and output: an empty name is replaced by the default
// material, and an index that leads nowhere by the preferred one. The returned node is never null,
// as failure throws. It was looked up in the file, so use it while the file is open.
LumfRepresentationNode* LumfMaterial::findRepresentation(
    const lumf::LumfFile& file, std::string& materialName, int& representationIndex)
{
    // The version test turns away 0.5 and lets 0.6 and 1.0 pass, since the minor number counts
    // only while the major one is 0.
    if (!file.isOpen() || !file.getRootNode()
        || (file.getVersionMajor() <= 0 && file.getVersionMinor() < 6))
        throw std::runtime_error("Lumf file is invalid or has unsupported version!");
    if (materialName.empty())
        materialName = defaultMaterialName(file);
    auto* material = findMaterial(file, materialName);
    auto* node = findRepresentationOf(material, representationIndex);
    // Asking for index 7 in a material that lacks it, but prefers 2, yields representation 2 and
    // sets the caller's index to 2. Passing -1 therefore requests the preferred one. An unknown
    // material name is not replaced: the index becomes -1 and the exception below follows.
    if (!node) {
        representationIndex = preferredRepresentationIndex(material);
        node = findRepresentationOf(material, representationIndex);
    }
    if (!node)
        throw std::runtime_error(
            (boost::format("Material/representation %s/%d not found or not supported!")
                % materialName % representationIndex)
                .str());
    return node;
}

// The name stored in the file wins only if it belongs to an existing material; otherwise the first
// material child is used. With no material children the result is an empty string.
std::string LumfMaterial::defaultMaterialName(const lumf::LumfFile& file)
{
    auto* materials = file.findMaterialsNode();
    if (!materials || (materials->getNumChildren() == 0 && materials->getNumDatasets() == 0))
        return std::string();
    std::string first;
    // Children of other types are skipped, so the first material need not be the first child.
    for (std::size_t index = 0; index < materials->getNumChildren(); ++index) {
        auto* child = materials->getChildByIndex(index, true);
        if (dynamic_cast<LumfMaterialNode*>(child)) {
            first = child->getName();
            break;
        }
    }
    const std::string candidate = materials->hasDataset("DefaultItemName")
        ? materials->readStringData("DefaultItemName", std::string())
        : first;
    // Checking the candidate guards against a stored name that matches no material. Without a
    // stored name, candidate and first are equal and both branches agree.
    return findMaterial(file, candidate) ? candidate : first;
}

std::shared_ptr<LumfMaterialItem> LumfMaterial::makeMaterialItem(LumfRepresentationNode* node)
{
    if (!node || !decode::textureDecoderSupportsItems(lumf::getRepresentationClass(*node, true)))
        return nullptr;
    return std::make_shared<LumfMaterialItem>(node);
}

// The node road. It sets version, class and decoders, gathers the example spectra and hands over
// to finishLoading. It throws as soon as the texture decoder is missing, so the fallback picture
// in finishLoading is not built on this road.
void LumfMaterial::prepareDecoding(LumfRepresentationNode* node, ov::ProgressListener* progress)
{
    if (!node)
        throw std::runtime_error("Invalid representation node!");
    m_version = node->getVersion();
    m_representationClass = lumf::getRepresentationClass(*node, true);
    const auto spec = lumf::resource::ColorSpec::fromTrichromaticMatrix(
        getColorMetaData().getMatrixCameraToXYZ(getColorDataType()), false, "custom");
    const ImageOrigin origin(ImageOrigin::BOTTOM_LEFT);
    // The CPU decoder is optional. When there is one, the texture decoder is created with it as
    // fallback, through a raw pointer whose ownership stays with m_cpuDecoder.
    m_cpuDecoder = decode::createCpuDecoder(node, spec, origin, progress);
    if (m_cpuDecoder)
        m_textureDecoder
            = decode::createTextureDecoderWithFallback(node, m_cpuDecoder.get(), 1, progress);
    else
        m_textureDecoder = decode::createTextureDecoder(node, spec, origin, 1, progress);
    if (!m_textureDecoder)
        throw std::runtime_error(
            "Could not load material because creation of texture decoder failed!");
    m_layerDecoders = createDecoders(m_textureDecoder, m_clearcoatLobeImages, progress);
    rebuildTextureSlots();
    ov::SpectrumArray spectra;
    if (auto* material = lumf::getOwningMaterial(*node))
        if (auto* spectraNode = material->getExampleReflectanceSpectra(false))
            spectra = lumf::readSpectrumArrayFromNode(spectraNode);
    // A table with 0 or 1 rows counts as missing and is replaced by simulated spectra where the
    // data allow it; 2 rows are kept. If no decoder can be made for the simulation, the table that
    // was read stays unchanged.
    if (spectra.values.rows() <= 1 && canComputeExampleSpectra(node, true))
        reportComputedSpectra(computeExampleSpectra(
            node, exampleSpectraWavelengths(), spectra, kExampleSpectraCount));
    finishLoading(spec, spectra);
}

// The item road. Unless the item already uses the Gaussian2 model, it first tries to replace it by
// a version fitted for real-time rendering, then decodes whichever item came out. Version and
// class are taken from the original item in either case.
void LumfMaterial::prepareDecodingFromItem(
    LumfRepresentationItem* item, ov::ProgressListener* progress, bool enableGaussianHighGloss)
{
    if (!item)
        throw std::runtime_error("Invalid representation item!");
    m_version = item->getVersion();
    m_representationClass = item->getRepresentationClass(false);
    const auto specular = LumfRepresentationItem::readBrdfModelKind(item, 0);
    const bool hasSheen = LumfRepresentationItem::readSheenModel(item, 0).wstring() == L"Charlie";
    LumfRepresentationItem* decodeItem = item;
    // These two own what decodeItem may point to. They must stay in scope until the end of the
    // method, because the decoders and the spectra are made from that raw pointer.
    std::shared_ptr<LumfRepresentationItem> optimized;
    std::unique_ptr<LumfRepresentationItem> adapted;
    // Fitting is tried only when the caller enables it and the item has no Charlie sheen. If it is
    // skipped or yields nothing, decodeItem still points to the caller's item.
    if (specular.value() != lumf::resource::SpecularModel::Gaussian2) {
        if (!enableGaussianHighGloss)
            log(Severity::info,
                L"Note: Lumf will be prepared with Gaussian High-Gloss Rendering *disabled*.");
        else if (!hasSheen)
            optimized = optimizeForRealTime(item, progress);
        else
            log(Severity::info,
                L"Note: Lumf will be prepared with Gaussian High-Gloss Rendering *disabled* "
                L"because that is not yet supported for Sheen models.");
        if (optimized) {
            decodeItem = optimized.get();
        } else {
            adapted = item->clone(0);
            if (adaptForRealTime(*adapted))
                decodeItem = adapted.get();
        }
    }
    const auto spec = lumf::resource::ColorSpec::fromTrichromaticMatrix(
        getColorMetaData().getMatrixCameraToXYZ(getColorDataType()), false, "custom");
    const ImageOrigin origin(ImageOrigin::BOTTOM_LEFT);
    m_cpuDecoder = decode::createCpuDecoderFromItem(decodeItem, spec, origin, progress);
    m_textureDecoder = decode::createTextureDecoderFromItem(decodeItem, spec, origin, 1, progress);
    if (m_textureDecoder) {
        m_layerDecoders = createDecoders(m_textureDecoder, m_clearcoatLobeImages, progress);
        rebuildTextureSlots();
    }
    ov::SpectrumArray spectra;
    // A fitted item stands alone: its spectra are those of the item it
    // was fitted to.
    const auto* material = LumfMaterialItem::findMaterialItem(decodeItem);
    if (!material)
        material = LumfMaterialItem::findMaterialItem(item);
    if (material)
        spectra = material->getExampleSpectra();
    if (spectra.values.rows() <= 1 && canComputeExampleSpectra(decodeItem, true))
        reportComputedSpectra(computeExampleSpectra(
            decodeItem, exampleSpectraWavelengths(), spectra, kExampleSpectraCount));
    finishLoading(spec, spectra);
    // Thrown only after finishLoading, which by then has built the fallback material from the CPU
    // decoder or, without one, in plain red.
    if (!m_textureDecoder)
        throw std::runtime_error(
            "Could not load material because creation of texture decoder failed!");
}

// Installs ready-made decoders instead of creating them from a file or item. Either may be null.
// The class name is taken from the texture decoder and stays as it was without one.
void LumfMaterial::useDecoders(std::shared_ptr<CPUDecoderInterface> cpuDecoder,
    TextureDecoderPtr textureDecoder, const ov::SpectrumArray& exampleSpectra)
{
    m_cpuDecoder = std::move(cpuDecoder);
    m_textureDecoder = std::move(textureDecoder);
    // Layers are created again only if there is a texture decoder. Old ones left here would
    // otherwise supply size and colour spec in finishLoading.
    m_layerDecoders.clear();
    if (m_textureDecoder) {
        m_representationClass = m_textureDecoder->getRepresentationClass();
        m_layerDecoders = createDecoders(m_textureDecoder, m_clearcoatLobeImages, nullptr);
    }
    rebuildTextureSlots();
    finishLoading(lumf::resource::ColorSpec::fromTrichromaticMatrix(
                      getColorMetaData().getMatrixCameraToXYZ(getColorDataType()), false, "custom"),
        exampleSpectra);
}

// The common end of loading. It expects the CPU, texture and layer decoders to be set already and
// derives size, colour spec, flags and, without a texture decoder, the fallback material from
// them.
void LumfMaterial::finishLoading(const boost::shared_ptr<const lumf::resource::ColorSpec>& spec,
    const ov::SpectrumArray& exampleSpectra)
{
    m_colorSpec = asNonSpectral(spec);
    std::array<float, 2> size { 0.0f, 0.0f };
    if (m_layerDecoders.empty()) {
        if (m_cpuDecoder) {
            size = { m_cpuDecoder->getWidthMM(), m_cpuDecoder->getHeightMM() };
            m_colorSpec = asNonSpectral(m_cpuDecoder->getTargetColorSpec());
        }
    } else {
        // The maximum is taken per axis, so layers of 30 x 50 mm and 40 x 20 mm give 40 x 50 mm, a
        // size neither layer has.
        for (const auto& decoder : m_layerDecoders) {
            size[0] = std::max(size[0], decoder->getWidthMM());
            size[1] = std::max(size[1], decoder->getHeightMM());
        }
        m_colorSpec = asNonSpectral(m_layerDecoders.back()->getTargetColorSpec());
    }
    for (auto& extent : size) {
        if (!std::isfinite(extent))
            throw lumf::MaterialFileErrorOf<std::runtime_error>(
                "The material's width or height is not a finite number of millimetres.");
        if (extent == 0.0f)
            extent = kDefaultSizeMm;
    }
    setPhysicalSize(size);
    const bool haveSpectra = exampleSpectra.values.rows() > 0;
    // Canonicalizing uses the example spectra, which is why the roads settle them before calling
    // this method. An empty colour spec is left alone.
    if (m_colorSpec && !m_colorSpec->isCanonical(haveSpectra))
        m_colorSpec = asNonSpectral(m_colorSpec->canonicalize(exampleSpectra, 1, false));
    m_exampleSpectra = exampleSpectra;

    // The CPU decoder's answer takes precedence; the texture decoder is asked only when there is
    // none.
    if (m_cpuDecoder) {
        m_hasAlpha = m_cpuDecoder->hasAlpha();
        m_hasTransmission = m_cpuDecoder->hasTransmission();
    } else if (m_textureDecoder) {
        m_hasAlpha = m_textureDecoder->hasAlpha();
        m_hasTransmission = m_textureDecoder->hasTransmission();
    } else {
        m_hasAlpha = m_hasTransmission = false;
    }
    m_isVolumetric = !m_layerDecoders.empty() && m_layerDecoders.back()->isVolumetric();

    // Without a texture decoder the material is shown as a plain diffuse one with a square
    // picture: a preview from the CPU decoder, or solid red if that is missing too.
    if (!m_textureDecoder) {
        TextureMetaData picture;
        const auto channels = m_cpuDecoder && m_cpuDecoder->getTargetColorSpec()
            ? m_cpuDecoder->getTargetColorSpec()->getNumChannels()
            : std::size_t(3);
        picture.floatImage = ov::Image<float>(kFallbackPixels, kFallbackPixels, 1, channels);
        float* data = picture.floatImage.getData();
        if (m_cpuDecoder) {
            const int pixels[2] = { kFallbackPixels, kFallbackPixels };
            const float sizeMm[2] = { size[0], size[1] };
            m_cpuDecoder->computePreviewImages(
                { data, channels }, {}, true, pixels, sizeMm, ImageOrigin(ImageOrigin::TOP_LEFT));
        } else {
            // The fixed step of 3 fits because the channel count above is 3 whenever there is no
            // CPU decoder.
            for (std::int64_t pixel = 0; pixel < kFallbackPixels * kFallbackPixels; ++pixel) {
                data[3 * pixel] = 1.0f;
                data[3 * pixel + 1] = data[3 * pixel + 2] = 0.0f;
            }
        }
        picture.setChannelCount(3);
        m_fallbackMaterial = DiffuseMaterial::create();
        m_fallbackMaterial->setAlbedoImage(picture, 0, 0);
        // Pixels per millimetre on each axis: 1024 pixels over the default 40 mm give 25.6. Zero
        // extents were replaced above, so the division is defined.
        m_fallbackMaterial->setResolution(kFallbackPixels / size[0], kFallbackPixels / size[1]);
    }
}

// Keeps a copy of the complete file in memory together with the chosen name and index. Standard
// exceptions end in a warning and a null result, so the material stays usable without a source.
std::shared_ptr<const LumfMaterial::LumfBlobSource> LumfMaterial::createBlobSource(
    const std::wstring& path, const std::string& materialName, int representationIndex)
{
    try {
        const std::filesystem::path filePath = ov::to_path(path);
        const auto size = std::filesystem::file_size(filePath);
        std::ifstream stream(filePath, std::ios::binary);
        stream.imbue(std::locale::classic());
        std::vector<char> bytes(size, 0);
        // The read also fails if the file has become shorter since its size was taken, so a partly
        // filled buffer is never kept.
        if (!stream.read(bytes.data(), static_cast<std::streamsize>(size)))
            throw std::runtime_error("Reading Lumf file failed!");
        return std::make_shared<const LumfBlobSource>(
            std::move(bytes), materialName, representationIndex, path);
    } catch (const std::exception& error) {
        log(Severity::warning,
            ov::utf8_to_wstring(error.what()) + L" => LumfMaterial will not be serializable.");
        return nullptr;
    }
}

// Wraps a clone of the representation in a new material item, where it sits at position 0. The
// parent's spectra are copied along, and its name too if the caller gave none, because the clone
// is stored apart from that parent.
std::shared_ptr<const LumfMaterial::LumfItemSource> LumfMaterial::createItemSource(
    LumfRepresentationItem* item, const std::string& materialName)
{
    try {
        auto material = std::make_shared<LumfMaterialItem>(materialName);
        if (const auto* parent = dynamic_cast<const LumfMaterialItem*>(item->getParent())) {
            if (materialName.empty())
                material->setMaterialName(parent->getMaterialName());
            material->setExampleSpectra(parent->getExampleSpectra());
        }
        material->addRepresentation(item->clone(1));
        return std::make_shared<const LumfItemSource>(std::move(material), 0);
    } catch (const std::exception& error) {
        log(Severity::warning,
            ov::utf8_to_wstring(error.what()) + L" => LumfMaterial will not be serializable.");
        return nullptr;
    }
}

std::string LumfMaterial::getSourceMaterialName() const
{
    return m_source ? m_source->getMaterialName() : std::string();
}

} // namespace MIRAVEL::mview
