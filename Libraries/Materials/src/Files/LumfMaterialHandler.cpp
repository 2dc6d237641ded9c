/*
 * Reads a .lumf material file and builds descriptors from it. open checks the file and finds the
 * materials node; selectMaterial then sets the current material, its representation list and its
 * representation, and the thumbnail, document, measurement and descriptor methods read that
 * selection. Several create methods move the selection themselves, so a caller must select again
 * before relying on it. A file can be described as a single material, a catalog or a multi-layered
 * file, and isMultiLayeredFile tells the last case apart. createFolderDescriptor opens handlers of
 * its own to find a picture for a folder.
 */
#include <Libraries/Materials/Files/LumfMaterialHandler.h>

#include <Libraries/Materials/MetaData/LumfMetaDataDefinitions.h>
#include <Libraries/Materials/Thumbnails/StoredPreviewThumbnails.h>

#include <Libraries/Basics/Exceptions/FilesystemException.h>
#include <Libraries/Basics/Exceptions/LumfException.h>
#include <Libraries/Basics/PathText.h>
#include <Libraries/Basics/TextConversion.h>

#include <lumf/LumfFile.h>
#include <lumf/measurement/MeasurementNodeReader.h>
#include <lumf/metadata/MetaDataDocument.h>
#include <lumf/node/CollectionNodes.h>
#include <lumf/node/LayerReferences.h>
#include <lumf/node/MaterialNodes.h>
#include <lumf/node/MaterialStructure.h>
#include <lumf/node/MeasurementNodes.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/resource/RepresentationDescription.h>

#include <ov/base/PathText.h>

#include <boost/algorithm/string/predicate.hpp>
#include <boost/bind/bind.hpp>
#include <boost/date_time/posix_time/conversion.hpp>

#include <hdf5.h>

#include <algorithm>
#include <chrono>

namespace Libraries::Materials::Files {

using Basics::Exceptions::FilesystemException;
using Basics::Exceptions::FilesystemExceptionCode;
using Basics::Exceptions::LumfException;
using Basics::Exceptions::LumfExceptionCode;
using namespace Descriptor;

namespace {

std::wstring wide(const std::filesystem::path& path)
{
    return Basics::toWString(path);
}

/// Runs `read`; any exception but the name error (the name is at fault, not
/// the file) becomes LumfException 0 for the path.
template <typename Read> auto asMaterialFileError(const std::filesystem::path& path, Read&& read)
{
    try {
        return read();
    } catch (const ov::NameNotUtf8Error&) {
        // Has to precede the catch-all, which would otherwise turn it into the file error.
        throw;
    } catch (...) {
        throw LumfException(LumfExceptionCode::NotALumfFile, wide(path));
    }
}

} // namespace

LumfMaterialHandler::LumfMaterialHandler(
    const std::filesystem::path& path, bool readOnly, bool skipVersionCheck)
{
    open(path, readOnly, skipVersionCheck);
}

LumfMaterialHandler::LumfMaterialHandler(const std::filesystem::path& path,
    const std::string& materialName, bool readOnly, bool skipVersionCheck)
{
    open(path, readOnly, skipVersionCheck);
    selectMaterial(materialName, true);
}

LumfMaterialHandler::~LumfMaterialHandler() = default;

void LumfMaterialHandler::open(
    const std::filesystem::path& path, bool readOnly, bool skipVersionCheck)
{
    m_path = path;
    if (!std::filesystem::exists(path))
        throw FilesystemException(FilesystemExceptionCode::FileNotFound, path);
    // Tested before opening so that a write-protected file gets its own error; the test looks at
    // the owner's write bit.
    if (!readOnly
        && (std::filesystem::status(path).permissions() & std::filesystem::perms::owner_write)
            == std::filesystem::perms::none)
        throw FilesystemException(FilesystemExceptionCode::FileWriteProtected, path);

    m_file = std::make_shared<lumf::LumfFile>(path, false, readOnly, true);
    if (m_file->isOpen()) {
        m_version = m_file->getVersion();
        if (!skipVersionCheck) {
            // With the version check on, 0.5 is reported as unsupported, 0.6 and later 0.x
            // versions as too old, and 1.0 or later passes.
            if (m_version.major < 1 && m_version.minor < 6)
                throw LumfException(LumfExceptionCode::FormatNotSupported, wide(path), {}, {}, {});
            if (m_version.major < 1)
                throw LumfException(LumfExceptionCode::VersionTooOld, wide(path), {}, {},
                    m_version.toString(false));
        }
        // An empty file stays open without a materials node, and the reading methods treat that as
        // having no materials.
        if (!m_file->isEmpty())
            m_materialsNode = m_file->getMaterialsNode(false);
        return;
    }
    if (readOnly)
        throw LumfException(LumfExceptionCode::NotALumfFile, wide(path));
    // Opening for writing failed, so a read-only attempt finds the reason: if it works the file is
    // write-protected, otherwise it is not a .lumf file.
    const lumf::LumfFile readable(path, false, true, true);
    if (readable.isOpen())
        throw FilesystemException(FilesystemExceptionCode::FileWriteProtected, path);
    throw LumfException(LumfExceptionCode::NotALumfFile, wide(path));
}

void LumfMaterialHandler::close()
{
    // The node pointers come from m_file, so they are cleared before it is released and none is
    // left dangling.
    m_materialNode = nullptr;
    m_representationNode = nullptr;
    m_materialsNode = nullptr;
    m_file.reset();
    m_version = { -1, -1, -1 };
}

// --- the file ---------------------------------------------------------------------

lumf::LumfVersion LumfMaterialHandler::getFileVersion() const
{
    return m_version;
}

boost::posix_time::ptime LumfMaterialHandler::getLastWriteTime() const
{
    // floor drops fractions of a second towards the past, and from_time_t yields a UTC time. The
    // path is queried on each call, so a file deleted meanwhile makes this throw.
    const auto written = std::filesystem::last_write_time(m_path);
    const auto system = std::chrono::file_clock::to_sys(written);
    const auto seconds
        = std::chrono::floor<std::chrono::seconds>(system).time_since_epoch().count();
    return boost::posix_time::from_time_t(static_cast<std::time_t>(seconds));
}

bool LumfMaterialHandler::isFormatNoLongerSupported() const
{
    // m_file is tested because close sets the version to -1, which would otherwise pass as older
    // than 0.6.
    return m_file && m_version.major < 1 && m_version.minor < 6;
}

std::size_t LumfMaterialHandler::getNumMaterials() const
{
    return m_materialsNode ? static_cast<std::size_t>(m_materialsNode->getNumChildren()) : 0;
}

std::vector<std::string> LumfMaterialHandler::getMaterialNames() const
{
    if (!m_materialsNode)
        return {};
    return m_materialsNode->getChildNames({}, true);
}

// A stored DefaultItemName wins over the first child, and it is returned without checking that
// such a material exists. A file without materials gives an empty name, which selectMaterial takes
// as a request for the first child.
std::string LumfMaterialHandler::defaultMaterialName() const
{
    if (!m_materialsNode || m_materialsNode->getNumChildren() == 0)
        return {};
    const std::string first = m_materialsNode->getChildNameByIndex(0, false);
    if (m_materialsNode->hasData("DefaultItemName"))
        return m_materialsNode->readStringData("DefaultItemName", {});
    return first;
}

std::string LumfMaterialHandler::getMaterialName() const
{
    return asMaterialFileError(m_path, [this] { return defaultMaterialName(); });
}

bool LumfMaterialHandler::isMultiLayeredFile() const
{
    // The default material is the one getMaterialName names, which the
    // multi-layered descriptor also takes: asking by creation order here
    // would call a file multi-layered whose descriptor shows a layer.
    return asMaterialFileError(m_path, [this] {
        // The answer is true for a default material with a layered representation whose sources
        // include all the other materials. A default with two layers qualifies; one further
        // material that it does not use makes the answer false.
        if (getNumMaterials() < 2)
            return false;
        const std::string name = defaultMaterialName();
        const auto* combined
            = dynamic_cast<lumf::LumfMaterialNode*>(m_materialsNode->getChild(name));
        if (!combined || !lumf::hasLayeredRepresentation(*combined))
            return false;
        std::vector<lumf::LumfMaterialNode*> layers;
        lumf::getLayerSourceMaterials(*combined, layers);
        const std::uint64_t count = m_materialsNode->getNumChildren();
        for (std::uint64_t i = 0; i < count; ++i) {
            const auto* material = m_materialsNode->getChildByIndex(i, true);
            if (material == combined)
                continue;
            // Nodes are matched by address, so a child that is not a material is not found among
            // the layers and also gives false.
            if (std::find(layers.begin(), layers.end(), material) == layers.end())
                return false;
        }
        return true;
    });
}

// --- selection ---------------------------------------------------------------------

bool LumfMaterialHandler::selectMaterial(const std::string& name, bool throwOnFailure)
{
    // Dropping the old selection first means a failed call does not leave the previous material
    // selected. An empty name picks the first child.
    m_materialNode = nullptr;
    if (m_materialsNode) {
        lumf::LumfBaseNode* candidate = name.empty() ? m_materialsNode->getFirstChild(false)
                                                     : m_materialsNode->getChild(name);
        m_materialNode = dynamic_cast<lumf::LumfMaterialNode*>(candidate);
    }
    lumf::LumfRepresentationNode* representation = nullptr;
    if (m_materialNode) {
        m_representationList = m_materialNode->getRepresentationList();
        representation = m_materialNode->getPreferredRepresentation(m_representationList);
        // Entries of the list are indices into the material's representations. If there is no
        // preferred one, the first entry is tried: for {2, 0} and three representations that is
        // number 2, while with two representations it is out of range and nothing is selected.
        if (!representation && !m_representationList.empty()
            && m_representationList.front() < lumf::getNumRepresentations(*m_materialNode))
            representation = lumf::getRepresentation(*m_materialNode, m_representationList.front());
    }
    m_representationNode = representation;

    // A material without a representation counts as a failure, yet m_materialNode stays set, so
    // createDescriptor has to test both pointers.
    if (throwOnFailure) {
        if (!m_materialNode)
            throw LumfException(
                LumfExceptionCode::MaterialNotFound, wide(m_path), Basics::utf8ToWString(name));
        if (!m_representationNode)
            throw LumfException(
                LumfExceptionCode::NoRepresentation, wide(m_path), Basics::utf8ToWString(name));
    }
    return m_materialNode && m_representationNode;
}

bool LumfMaterialHandler::selectDefaultMaterial(bool throwOnFailure)
{
    // Takes the first listed name and does not consult DefaultItemName, so the result can differ
    // from getMaterialName.
    const auto names = getMaterialNames();
    if (names.empty()) {
        if (throwOnFailure)
            throw LumfException(LumfExceptionCode::MaterialNotFound, wide(m_path), {}, {}, {});
        return false;
    }
    return selectMaterial(names.front(), throwOnFailure);
}

int LumfMaterialHandler::getRepresentationListEntry(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_representationList.size())
        return -1;
    return static_cast<int>(m_representationList[static_cast<std::size_t>(index)]);
}

// --- the selected material -------------------------------------------------------------

ThumbnailListPtr LumfMaterialHandler::createThumbnails(int minimumSize, int maximumSize) const
{
    // Null means no representation is selected, and MaterialDescriptor::setThumbnails then keeps
    // what it has; an empty list means none could be made and clears it.
    if (!m_representationNode)
        return nullptr;
    const auto made
        = Thumbnails::createPreviewThumbnails(m_representationNode, minimumSize, maximumSize);
    auto thumbnails = std::make_shared<ThumbnailList>();
    if (made) {
        for (const auto& thumbnail : *made) {
            if (thumbnail)
                thumbnails->emplace_back(thumbnail);
        }
    }
    return thumbnails;
}

bool LumfMaterialHandler::acceptAnyNode(const lumf::LumfBaseNode*) const
{
    return false;
}

std::shared_ptr<lumf::LumfDocument> LumfMaterialHandler::createDocument() const
{
    if (!m_materialNode)
        return nullptr;
    lumf::DocNodeFilter filter;
    filter.predicate
        = boost::bind(&LumfMaterialHandler::acceptAnyNode, this, boost::placeholders::_1);
    auto document
        = std::make_shared<lumf::LumfDocument>(m_materialNode->getMetaDataNode(), &filter, false);
    // A document without a root is replaced by an empty one, so a selected material gives a
    // non-null result.
    if (!document->root)
        document = std::make_shared<lumf::LumfDocument>(std::string(), std::string());
    return document;
}

std::vector<std::shared_ptr<ov::measurement::AnyMeasurement>>
LumfMaterialHandler::getMeasurements() const
{
    const auto* measurements = m_materialNode ? m_materialNode->getMeasurementsNode() : nullptr;
    if (!measurements)
        return {};
    lumf::MeasurementNodeReader reader(lumf::MeasurementNodeReader::supportedVersion());
    return reader.readMeasurements(*measurements);
}

std::vector<lumf::MeasurementInfo> LumfMaterialHandler::readMeasurementSummaries() const
{
    std::vector<lumf::MeasurementInfo> summaries;
    const auto* measurements = m_materialNode ? m_materialNode->getMeasurementsNode() : nullptr;
    if (!measurements)
        return summaries;
    // Children are looked up as "0", "1" and so on up to the child count, so the names are
    // expected to be consecutive numbers; what is not found or not a measurement is skipped.
    const std::uint64_t count = measurements->getNumChildren();
    for (std::uint64_t i = 0; i < count; ++i) {
        const auto* node = dynamic_cast<const lumf::LumfMeasurementNode*>(
            measurements->getChild(std::to_string(i)));
        if (!node)
            continue;
        summaries.emplace_back(*node);
    }
    return summaries;
}

// --- descriptors ---------------------------------------------------------------------------

MaterialDescriptorPtr LumfMaterialHandler::makeDescriptorOfClass(
    const lumf::LumfMaterialNode& material) const
{
    // The order decides for a material that has a layered representation and is itself used as a
    // layer: it becomes a combined one. The classes returned here all derive from
    // SingleMaterialDescriptor, which the static_cast in createDescriptor depends on.
    if (lumf::hasLayeredRepresentation(material))
        return std::make_shared<LayeredCombinedMaterialDescriptor>();
    if (material.isUsedAsLayer())
        return std::make_shared<LayeredPartialMaterialDescriptor>();
    return std::make_shared<SingleMaterialDescriptor>();
}

std::optional<bool> LumfMaterialHandler::readApproval() const
{
    const auto sets = MetaData::LumfMetaDataDefinitions::getInstance();
    const lumf::MetaDataProperty approvedId(lumf::EMetaDataPropertyBase::Approved);
    return asMaterialFileError(m_path, [&] {
        // Stays empty if no definition set leads to a stored value. Several values must agree on
        // true to give true: 1 and 1 do, 1 and 0 give false, and a later 1 does not change that
        // back.
        std::optional<bool> approved;
        for (const auto& set : *sets) {
            const auto property = set->getDedicatedProperty(approvedId);
            if (!property)
                continue;
            // The search starts again at the material's metadata node for each set and follows the
            // names down; a missing step leaves node null, which the check below skips.
            const lumf::LumfBaseNode* node = m_materialNode->getMetaDataNode();
            for (const auto& name : *property->getLumfNode()) {
                if (!node)
                    break;
                node = dynamic_cast<const lumf::LumfMetaDataNode*>(node->getChild(name));
            }
            const std::string value = property->getLumfPropertyUtf8();
            std::uint8_t stored = 0;
            // The size has to be exactly one byte because the value is read into a single uint8.
            if (!node || !node->hasData(value) || node->getDataSize(value) != 1
                || !node->readData(value, &stored, 1, H5T_NATIVE_UINT8))
                continue;
            if (!approved)
                approved = stored != 0;
            else if (*approved != (stored != 0))
                approved = false;
        }
        return approved;
    });
}

std::int32_t LumfMaterialHandler::findRepresentationIndex() const
{
    // Goes from the node to its number k in the material, then to the position of k in
    // m_representationList. With the list {2, 0} and representation 2 selected, k is 2 and the
    // result is 0. A representation absent from the list gives -1, which setRepresentationIndex
    // turns into 0.
    const std::size_t count = lumf::getNumRepresentations(*m_materialNode);
    for (std::size_t k = 0; k < count; ++k) {
        if (lumf::getRepresentation(*m_materialNode, k) != m_representationNode)
            continue;
        const auto position
            = std::find(m_representationList.begin(), m_representationList.end(), k);
        if (position == m_representationList.end())
            return -1;
        return static_cast<std::int32_t>(position - m_representationList.begin());
    }
    return -1;
}

void LumfMaterialHandler::fillDescriptor(SingleMaterialDescriptor& descriptor) const
{
    const std::string materialName = m_materialNode ? m_materialNode->getName() : std::string();
    descriptor.setName(Basics::utf8ToWString(materialName));
    if (m_materialNode)
        descriptor.setApproved(readApproval());
    // Has to run before setRepresentationIndex below, which checks the index against the
    // representations stored here.
    if (m_materialNode)
        descriptor.setMaterialDescription(lumf::resource::MaterialDescription(*m_materialNode, 1));
    auto origin = std::make_shared<LumfFileMaterialOrigin>(m_path, materialName);
    descriptor.setInMultiMaterialFile(getNumMaterials() > 1);
    origin->setVersion(getFileVersion());
    origin->setLastWriteTime(getLastWriteTime());
    descriptor.setOrigin(origin);
    descriptor.setRepresentationIndex(m_materialNode ? findRepresentationIndex() : -1);
    descriptor.setMeasurementSummaries(readMeasurementSummaries());
}

MaterialDescriptorPtr LumfMaterialHandler::createDescriptor()
{
    if (!m_materialNode || !m_representationNode)
        return nullptr;
    auto descriptor = makeDescriptorOfClass(*m_materialNode);
    auto& single = static_cast<SingleMaterialDescriptor&>(*descriptor);
    fillDescriptor(single);
    single.setThumbnails(createThumbnails(100, 256));
    single.setDocument(createDocument());
    return descriptor;
}

MaterialDescriptorPtr LumfMaterialHandler::createMaterialDescriptor(const std::string& name)
{
    if (!selectMaterial(name, false))
        return nullptr;
    return createDescriptor();
}

MaterialDescriptorListPtr LumfMaterialHandler::createAllMaterialDescriptors()
{
    // Makes light entries with class, name and origin: thumbnails, document and version are not
    // filled in, and the selection is not touched. Children that are not materials are left out,
    // and a file without materials gives an empty list, not null.
    auto descriptors = std::make_shared<std::vector<MaterialDescriptorPtr>>();
    if (!m_materialsNode)
        return descriptors;
    asMaterialFileError(m_path, [&] {
        for (const auto& name : getMaterialNames()) {
            const auto* material
                = dynamic_cast<lumf::LumfMaterialNode*>(m_materialsNode->getChild(name));
            if (!material)
                continue;
            auto descriptor = makeDescriptorOfClass(*material);
            descriptor->setName(Basics::utf8ToWString(name));
            descriptor->setOrigin(std::make_shared<LumfFileMaterialOrigin>(m_path, name));
            descriptor->setSubMaterial(true);
            descriptors->push_back(std::move(descriptor));
        }
        return true;
    });
    return descriptors;
}

MaterialDescriptorPtr LumfMaterialHandler::createCatalogDescriptor()
{
    auto descriptor = std::make_shared<MaterialCatalogDescriptor>();
    descriptor->setName(Basics::toDisplayWString(m_path.stem()));
    auto origin = std::make_shared<LumfCatalogFileOrigin>(m_path);
    origin->setVersion(getFileVersion());
    origin->setLastWriteTime(getLastWriteTime());
    descriptor->setOrigin(origin);
    descriptor->setMaterialCount(static_cast<std::int32_t>(getNumMaterials()));
    // The first material lends the catalog its picture and stays selected afterwards; if it has no
    // representation the catalog goes without.
    const auto names = getMaterialNames();
    if (!names.empty() && selectMaterial(names.front(), false))
        descriptor->setThumbnails(createThumbnails(100, 256));
    return descriptor;
}

MaterialDescriptorPtr LumfMaterialHandler::createMultiLayeredDescriptor()
{
    const std::string defaultName = getMaterialName();
    if (!selectMaterial(defaultName, false))
        return nullptr;
    auto descriptor = std::make_shared<MultiLayeredMaterialDescriptor>();
    fillDescriptor(*descriptor);
    descriptor->setThumbnails(createThumbnails(100, 256));
    descriptor->setDocument(createDocument());
    descriptor->setName(Basics::utf8ToWString(defaultName));
    // Replaces the single-material origin that fillDescriptor set, so the origin marks the whole
    // file rather than one material in it.
    auto origin = std::make_shared<LumfMultiLayeredFileOrigin>(m_path, defaultName);
    origin->setVersion(getFileVersion());
    origin->setLastWriteTime(getLastWriteTime());
    descriptor->setOrigin(origin);

    auto layers = std::make_shared<std::vector<MaterialDescriptorPtr>>();
    // The list is handed over empty and filled below, so the descriptor has to keep this very list
    // and not a copy.
    descriptor->setLayers(layers);
    if (m_materialsNode) {
        for (const auto& name : getMaterialNames()) {
            const auto* material
                = dynamic_cast<lumf::LumfMaterialNode*>(m_materialsNode->getChild(name));
            // Skips the combined material, which has a layered representation, and materials not
            // used as a layer.
            if (!material || lumf::hasLayeredRepresentation(*material)
                || !material->isUsedAsLayer())
                continue;
            // fillDescriptor and createThumbnails work on the selection, so each layer is selected
            // in turn; once a layer has been visited, the default material is no longer selected.
            if (!selectMaterial(name, false))
                continue;
            auto layer = std::make_shared<LayeredPartialMaterialDescriptor>();
            fillDescriptor(*layer);
            layer->setThumbnails(createThumbnails(48, 48));
            layer->setSubMaterial(true);
            layers->push_back(std::move(layer));
        }
    }
    return descriptor;
}

MaterialDescriptorPtr createFolderDescriptor(const std::filesystem::path& folder)
{
    auto descriptor = std::make_shared<FileSystemFolderDescriptor>();
    descriptor->setName(Basics::toDisplayWString(folder.filename()));
    descriptor->setOrigin(std::make_shared<FolderOrigin>(folder));
    ThumbnailListPtr thumbnails;
    try {
        // Looks at the folder itself, not its subfolders, and takes the first suitable file in
        // directory order, which the standard leaves unspecified.
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (!entry.is_regular_file()
                || !boost::algorithm::iends_with(entry.path().filename().string(), ".lumf"))
                continue;
            // Skipping the version check keeps an old file from throwing, which would end the
            // whole search. A file older than 0.6 is passed over by the test below, while later
            // 0.x files can still supply the picture.
            LumfMaterialHandler handler(entry.path(), true, true);
            if (handler.isFormatNoLongerSupported())
                continue;
            handler.selectDefaultMaterial(false);
            thumbnails = handler.createThumbnails(100, 256);
            break;
        }
    } catch (...) {
        // The folder's picture is a nicety: a failing search gives none.
        thumbnails.reset();
    }
    descriptor->setThumbnails(thumbnails);
    return descriptor;
}

} // namespace Libraries::Materials::Files
