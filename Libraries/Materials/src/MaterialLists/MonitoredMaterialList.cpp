/*
 * Keeps a material list in step with the disk and with changes made elsewhere in the program. File
 * reports and reload results arrive through signals whose handlers do little more than post work
 * to m_poster; the posted methods then edit m_materialList, renew the monitored folders where
 * paths may have changed, and emit a signal with the affected descriptors. Modified or converted
 * files are not reread here: m_monitoringControl gets a reload request naming this list as
 * requester, and its answer comes back through onMaterialsReloadedUI(). Renames replace
 * descriptors with changed clones, so receivers get the old and new ones side by side.
 */
#include <Libraries/Materials/MaterialLists/MonitoredMaterialList.h>

#include <Libraries/Basics/PathText.h>
#include <Libraries/Materials/Control/MonitoringControl.h>
#include <Libraries/Materials/Control/QueuedPoster.h>
#include <Libraries/Monitoring/DataMonitor.h>

#include <miravel/utils/Paths.h>

namespace Libraries::Materials::MaterialLists {

using Descriptor::FileOrigin;
using Descriptor::LumfFileMaterialOrigin;
using Descriptor::LumfMultiLayeredFileOrigin;
using Descriptor::MaterialDescriptor;
using Descriptor::MaterialDescriptorListPtr;
using Descriptor::MaterialDescriptorPtr;
using Monitoring::FileSystemMonitoringReport;

namespace {

MaterialDescriptorListPtr newList()
{
    return std::make_shared<std::vector<MaterialDescriptorPtr>>();
}

// Null when the descriptor has no origin or one that is not a file; callers use this to skip such
// materials.
const FileOrigin* fileOrigin(const MaterialDescriptor& descriptor)
{
    return dynamic_cast<const FileOrigin*>(descriptor.getOrigin().get());
}

/// `path` with its leading elements `from` replaced by `to`; what lies below
/// `from` is kept.
std::filesystem::path replacePrefix(const std::filesystem::path& path,
    const std::filesystem::path& from, const std::filesystem::path& to)
{
    // Elements are counted, not compared, so the caller must already know that `from` leads
    // `path`. With path a/b/c, from a/b and to a/x, two elements are skipped and the result is
    // a/x/c. When `path` equals `from`, nothing is left to append and `to` is returned as it is.
    auto element = path.begin();
    for (auto prefix = from.begin(); prefix != from.end() && element != path.end(); ++prefix)
        ++element;
    std::filesystem::path result = to;
    for (; element != path.end(); ++element)
        result /= *element;
    return result;
}

/// A new origin of the same class with another path (origins are values).
Descriptor::MaterialOriginPtr withPath(const FileOrigin& origin, const std::filesystem::path& path)
{
    Descriptor::MaterialOriginPtr copy = origin.clone();
    static_cast<FileOrigin&>(*copy).setPath(path);
    return copy;
}

} // namespace

// `monitoringControl` may be null: the list then still follows removals and renames on disk, but
// modified and converted files lead to no reload.
MonitoredMaterialList::MonitoredMaterialList(
    Control::MonitoringControl* monitoringControl, bool sorted, QObject* parent)
    : QObject(parent)
    , m_monitoringControl(monitoringControl)
    , m_sorted(sorted)
    , m_poster(std::make_shared<Control::QueuedPoster>(this))
{
    Monitoring::registerMetaTypes();
    Descriptor::registerDescriptorMetaTypes();
    // The lambda owns a share of the poster, so the poster outlives a call that is still under
    // way, whereas `this` is captured raw and used only inside the posted work.
    m_reportConnection = Monitoring::DataMonitor::getInstance()->fileOrDirectoryChanged().connect(
        [poster = m_poster, this](const Monitoring::FileSystemMonitoringReportPtr& report) {
            poster->post([this, report] { onFileOrDirectoryChangedUI(report); });
        });
    if (m_monitoringControl) {
        m_reloadConnection = m_monitoringControl->materialsReloaded().connect(
            [poster = m_poster, this](const void* requester,
                const MaterialDescriptorListPtr& materialsToReload,
                const MaterialDescriptorListPtr& reloadedMaterials) {
                // The signal also reports reloads that others asked for; only answers to this
                // list's own requests may change it.
                if (requester != this)
                    return;
                poster->post([this, materialsToReload, reloadedMaterials] {
                    onMaterialsReloadedUI(materialsToReload, reloadedMaterials);
                });
            });
    }
}

MonitoredMaterialList::~MonitoredMaterialList()
{
    // Posted work uses the raw `this`, so the poster is closed before the members are destroyed.
    m_poster->close();
}

// With `clearFirst` and no materials this still goes on to monitorMaterials(), because the old
// folders have to be replaced by an empty set. Without `clearFirst`, a null or empty list changes
// nothing and returns early.
void MonitoredMaterialList::addMaterials(
    const MaterialDescriptorListPtr& materials, bool clearFirst, bool unique)
{
    if (clearFirst)
        m_materialList.clear();
    if (materials && !materials->empty())
        m_materialList.addMaterials(materials, m_sorted, unique);
    else if (!clearFirst)
        return;
    monitorMaterials(materials ? materials : newList(), clearFirst);
}

void MonitoredMaterialList::clear()
{
    m_materialList.clear();
    refreshMonitoring();
}

// Monitors the parent folder of each file-based material, not the file itself. `materials` must
// not be null, though its elements may be. With `replace` the request takes the place of this
// list's earlier one, otherwise the folders are added to it.
void MonitoredMaterialList::monitorMaterials(
    const MaterialDescriptorListPtr& materials, bool replace)
{
    auto folders = std::make_shared<std::vector<Monitoring::PathPtr>>();
    for (const auto& material : *materials) {
        if (const FileOrigin* origin = material ? fileOrigin(*material) : nullptr)
            folders->push_back(
                std::make_shared<std::filesystem::path>(origin->getPath().parent_path()));
    }
    Monitoring::DataMonitor::getInstance()->requestMonitoring(folders, this,
        replace ? Monitoring::FileSystemMonitoringRequest::Replace
                : Monitoring::FileSystemMonitoringRequest::Add);
}

// Rebuilds the request from what the list holds now, so it has to be called after the list was
// changed, not before.
void MonitoredMaterialList::refreshMonitoring()
{
    auto materials = newList();
    for (const auto& entry : m_materialList.getMaterials())
        materials->push_back(entry->getDescriptor());
    monitorMaterials(materials, true);
}

void MonitoredMaterialList::onFileOrDirectoryChangedUI(
    Monitoring::FileSystemMonitoringReportPtr report)
{
    // Reports reach every list through the shared monitor; one that does not name this list as
    // subscriber is ignored.
    if (!report || !report->subscribers.count(this))
        return;
    auto collected = newList();
    bool fileMatch = false;
    bool folderMatch = false;
    for (const auto& entry : m_materialList.getMaterials()) {
        const MaterialDescriptorPtr& descriptor = entry->getDescriptor();
        // The file test comes first and excludes the folder test, so an entry is collected once
        // even if both would hold.
        if (descriptor->isFromFile(report->path)) {
            collected->push_back(descriptor);
            fileMatch = true;
        } else if (descriptor->isInFolder(report->path)) {
            collected->push_back(descriptor);
            folderMatch = true;
        }
    }
    if (collected->empty())
        return;
    switch (report->kind) {
    case FileSystemMonitoringReport::Modified:
        // A change that matched only folders needs no reload, since no entry's own file was
        // touched.
        if (fileMatch && m_monitoringControl)
            m_monitoringControl->reload(this, collected, false);
        break;
    case FileSystemMonitoringReport::Removed:
        // The order matters: refreshMonitoring() reads the shortened list, and receivers of the
        // signal find list and monitoring already up to date.
        m_materialList.removeMaterials(collected);
        refreshMonitoring();
        emit materialsRemoved(collected);
        break;
    case FileSystemMonitoringReport::Renamed:
        renameEntries(*report, collected, folderMatch);
        break;
    default:
        break;
    }
}

// Builds `renamed` parallel to `collected`, one clone per entry in the same order, so that old and
// new descriptors can be paired by position.
void MonitoredMaterialList::renameEntries(const FileSystemMonitoringReport& report,
    const MaterialDescriptorListPtr& collected, bool folderMatch)
{
    auto renamed = newList();
    for (const auto& descriptor : *collected) {
        MaterialDescriptorPtr copy = descriptor->clone();
        if (const FileOrigin* origin = copy ? fileOrigin(*copy) : nullptr) {
            // Whatever matched, the renamed item is a prefix of the entry's
            // path: swap that prefix and keep the folders below it.
            const std::filesystem::path newPath
                = replacePrefix(origin->getPath(), report.path, report.newPath);
            // Read before setOrigin(), which can release the object that `origin` points to.
            const int originType = origin->getTypeCode();
            copy->setOrigin(withPath(*origin, newPath));
            // A folder shows its full last path element, a catalogue or unsupported file the one
            // without its extension: a folder oak.v2 stays "oak.v2", a file oak.lumf becomes
            // "oak". Other entries keep their name, as it does not come from the path here.
            if (copy->getTypeCode() == MaterialDescriptor::FileSystemFolder)
                copy->setName(Libraries::Basics::toDisplayWString(newPath.filename()));
            else if (originType == Descriptor::MaterialOrigin::LumfCatalogFile
                || originType == Descriptor::MaterialOrigin::UnsupportedFile)
                copy->setName(Libraries::Basics::toDisplayWString(newPath.stem()));
        }
        renamed->push_back(copy);
    }
    m_materialList.updateMaterials(collected, renamed, m_sorted);
    // Renaming a folder changes the parent folder of the entries below it, so the monitored set
    // has to be collected anew.
    if (folderMatch)
        refreshMonitoring();
    emit materialsRenamed(collected, renamed);
}

void MonitoredMaterialList::onMaterialsReloadedUI(
    MaterialDescriptorListPtr materialsToReload, MaterialDescriptorListPtr reloadedMaterials)
{
    m_materialList.updateMaterials(materialsToReload, reloadedMaterials, m_sorted);
    refreshMonitoring();
    emit materialsReloaded(reloadedMaterials);
}

// Changes nothing in the list itself. Entries equal to `material` are sent for reloading, and the
// result replaces them later in onMaterialsReloadedUI().
void MonitoredMaterialList::onMaterialConvertedUI(MaterialDescriptorPtr material)
{
    if (!material)
        return;
    auto collected = newList();
    for (const auto& entry : m_materialList.getMaterials()) {
        if (material->equals(entry->getDescriptor().get()))
            collected->push_back(entry->getDescriptor());
    }
    if (!collected->empty() && m_monitoringControl)
        m_monitoringControl->reload(this, collected, true);
}

void MonitoredMaterialList::onMaterialsDeletedUI(MaterialDescriptorListPtr materials)
{
    if (!materials)
        return;
    // Collected before the removal, because the signal carries the list's own descriptors rather
    // than the ones passed in. It is emitted even if no entry matched.
    auto collected = newList();
    for (const auto& material : *materials) {
        for (const auto& entry : m_materialList.getMaterials()) {
            if (material && material->equals(entry->getDescriptor().get()))
                collected->push_back(entry->getDescriptor());
        }
    }
    m_materialList.removeMaterials(materials);
    refreshMonitoring();
    emit materialsRemoved(collected);
}

void MonitoredMaterialList::onMaterialRenamedUI(MaterialDescriptorPtr material,
    std::wstring newMaterialDisplayName, std::string newMaterialNodeName)
{
    if (!material)
        return;
    auto previous = newList();
    auto renamed = newList();
    for (const auto& entry : m_materialList.getMaterials()) {
        const MaterialDescriptorPtr& candidate = entry->getDescriptor();
        if (!matchesRenamedMaterial(*material, *candidate))
            continue;
        // The listed descriptor stays untouched and serves as the "previous" half of the pair.
        // Only the clone gets the new display name and, for the two origin classes that store a
        // material name, a new origin with the same path. As no path changes, the monitoring needs
        // no refresh.
        MaterialDescriptorPtr copy = candidate->clone();
        copy->setName(newMaterialDisplayName);
        const auto& origin = copy->getOrigin();
        if (const auto* single = dynamic_cast<const LumfFileMaterialOrigin*>(origin.get()))
            copy->setOrigin(
                std::make_shared<LumfFileMaterialOrigin>(single->getPath(), newMaterialNodeName));
        else if (const auto* layered
            = dynamic_cast<const LumfMultiLayeredFileOrigin*>(origin.get()))
            copy->setOrigin(std::make_shared<LumfMultiLayeredFileOrigin>(
                layered->getPath(), newMaterialNodeName));
        previous->push_back(candidate);
        renamed->push_back(copy);
    }
    if (previous->empty())
        return;
    m_materialList.updateMaterials(previous, renamed, m_sorted);
    emit materialsRenamed(previous, renamed);
}

// True for equal descriptors, and also when one material of a file is listed once with a single
// and once with a multi-layered origin. Such a pair is not equal, but a rename must reach both.
bool MonitoredMaterialList::matchesRenamedMaterial(
    const MaterialDescriptor& renamed, const MaterialDescriptor& candidate)
{
    if (renamed.equals(&candidate))
        return true;
    const auto* renamedOrigin = renamed.getOrigin().get();
    const auto* candidateOrigin = candidate.getOrigin().get();
    const auto named
        = [](const Descriptor::MaterialOrigin* origin) -> const Descriptor::LumfFileOrigin* {
        if (const auto* single = dynamic_cast<const LumfFileMaterialOrigin*>(origin))
            return single;
        return dynamic_cast<const LumfMultiLayeredFileOrigin*>(origin);
    };
    const auto nodeName = [](const Descriptor::MaterialOrigin* origin) {
        if (const auto* single = dynamic_cast<const LumfFileMaterialOrigin*>(origin))
            return single->getMaterialName();
        // Dereferenced without a test, so this may be called only after named() returned non-null
        // for the same origin.
        return dynamic_cast<const LumfMultiLayeredFileOrigin*>(origin)->getMaterialName();
    };
    const auto* first = named(renamedOrigin);
    const auto* second = named(candidateOrigin);
    // With equal type codes, equals() above has already given the answer; only a mixed pair goes
    // on to the comparison of path and material name.
    if (!first || !second || first->getTypeCode() == second->getTypeCode())
        return false;
    return MIRAVEL::utils::isSamePathIgnoringCase(first->getPath(), second->getPath())
        && nodeName(renamedOrigin) == nodeName(candidateOrigin);
}

} // namespace Libraries::Materials::MaterialLists
