// The edit view-model watching the files of the scene's materials through
// the process-wide data monitor: the folders it asks for, and the reports
// and renames that come back, re-posted to the GUI thread.
#include <ViewerLibrary/ViewModel/Rendering/SceneRenderingEditViewModel.h>

#include <Libraries/Materials/Descriptor/MaterialDescriptor.h>
#include <Libraries/Monitoring/DataMonitor.h>

#include <QMetaObject>

namespace Libraries::ViewerLibrary::ViewModel::Rendering {

namespace {

// Spelt as the slots declare them (see registerSceneEditMetaTypes).
constexpr const char* reportTypeName = "Libraries::Monitoring::FileSystemMonitoringReportPtr";
constexpr const char* materialTypeName = "Libraries::Materials::Descriptor::MaterialDescriptorPtr";
constexpr const char* wideStringTypeName = "std::wstring";
constexpr const char* nodeNameTypeName = "lumf::LumfNodeName";

using Libraries::Materials::Descriptor::FileOrigin;
using Libraries::Materials::Descriptor::LumfFileMaterialOrigin;
using Libraries::Materials::Descriptor::MaterialDescriptor;
using Libraries::Materials::Descriptor::MaterialDescriptorPtr;
using Libraries::Materials::Descriptor::SceneFileOrigin;
using Libraries::Monitoring::FileSystemMonitoringReport;
using Libraries::Monitoring::FileSystemMonitoringReportPtr;

// Gives a borrowed pointer, valid while the descriptor keeps this origin, or null when the origin
// is of another kind or not set. Callers have to test for null before using the path.
FileOrigin* fileOriginOf(const MaterialDescriptor& descriptor)
{
    return dynamic_cast<FileOrigin*>(descriptor.getOrigin().get());
}

} // namespace

// Both connections are kept in m_connections. Neither relay touches the scene's descriptors
// itself; it queues a call, so the matching against the material list happens in the two slots
// below.
void SceneRenderingEditViewModel::connectMonitorRelays()
{
    const auto monitor = Libraries::Monitoring::DataMonitor::getInstance();
    // Monitoring-thread receivers: they only pass the news on, without
    // waiting for the scene lock.
    m_connections.emplace_back(monitor->fileOrDirectoryChanged().connect(
        guardRelay([this](const FileSystemMonitoringReportPtr& report) {
            // Qt looks the slot up by this name and the argument type names while the program
            // runs. A renamed slot still compiles, but the report would then no longer arrive. The
            // queued call holds its own copy of the pointer until the slot runs.
            QMetaObject::invokeMethod(this, "onFileOrDirectoryChangedUI", Qt::QueuedConnection,
                QArgument<FileSystemMonitoringReportPtr>(reportTypeName, report));
        })));
    m_connections.emplace_back(monitor->materialRenamed().connect(guardRelay(
        [this](const Libraries::Monitoring::Descriptor::MonitorableDescriptorPtr& descriptor,
            const std::wstring& displayName, const lumf::LumfNodeName& nodeName) {
            // A monitored descriptor that is not a material becomes null here and is posted all
            // the same; onMaterialRenamedUI drops it.
            const auto material = std::dynamic_pointer_cast<MaterialDescriptor>(descriptor);
            QMetaObject::invokeMethod(this, "onMaterialRenamedUI", Qt::QueuedConnection,
                QArgument<MaterialDescriptorPtr>(materialTypeName, material),
                QArgument<std::wstring>(wideStringTypeName, displayName),
                QArgument<lumf::LumfNodeName>(nodeNameTypeName, nodeName));
        })));
}

// Collects the parent folder of each material that has a file origin. Folders are not made unique:
// two materials in one folder put that folder in the list twice. With no file-backed material an
// empty list is still sent.
void SceneRenderingEditViewModel::updateMonitoredFolders()
{
    auto folders = std::make_shared<std::vector<Libraries::Monitoring::PathPtr>>();
    for (const auto& descriptor : getMaterialDescriptors())
        if (const FileOrigin* origin = descriptor ? fileOriginOf(*descriptor) : nullptr)
            folders->push_back(
                std::make_shared<std::filesystem::path>(origin->getPath().parent_path()));
    // This object's address is the subscriber's identity; onFileOrDirectoryChangedUI looks for the
    // same address in a report's subscribers.
    Libraries::Monitoring::DataMonitor::getInstance()->requestMonitoring(
        folders, static_cast<const void*>(this));
}

void SceneRenderingEditViewModel::onFileOrDirectoryChangedUI(FileSystemMonitoringReportPtr report)
{
    // The monitor serves the whole process, so reports meant for other subscribers arrive here too
    // and are dropped.
    if (!report || report->subscribers.count(static_cast<const void*>(this)) == 0)
        return;
    std::vector<MaterialDescriptorPtr> matches;
    bool fileMatched = false;
    bool folderMatched = false;
    for (const auto& descriptor : getMaterialDescriptors()) {
        if (!descriptor)
            continue;
        // The file test comes first; the folder test is for reports whose path is a directory
        // holding the material's file.
        if (descriptor->isFromFile(report->path)) {
            fileMatched = true;
            matches.push_back(descriptor);
        } else if (descriptor->isInFolder(report->path)) {
            folderMatched = true;
            matches.push_back(descriptor);
        }
    }
    if (matches.empty())
        return;
    switch (report->kind) {
    case FileSystemMonitoringReport::Modified:
        // A folder's modification says nothing about its files' content.
        if (fileMatched)
            Q_EMIT materialsExternallyModified(
                std::make_shared<std::vector<MaterialDescriptorPtr>>(std::move(matches)));
        break;
    case FileSystemMonitoringReport::Renamed:
        // With a folder renamed from /m/old to /m/new, a material file a.x in it gets /m/new/a.x.
        // For a renamed file, newPath is already the full path and is taken as it stands.
        for (const auto& descriptor : matches)
            if (FileOrigin* origin = fileOriginOf(*descriptor))
                origin->setPath(
                    folderMatched ? report->newPath / descriptor->getFileName() : report->newPath);
        break;
    case FileSystemMonitoringReport::Removed:
        // The loaded material stays: from now on the scene holds it.
        for (const auto& descriptor : matches)
            descriptor->setOrigin(std::make_shared<SceneFileOrigin>());
        break;
    default:
        break;
    }
}

void SceneRenderingEditViewModel::onMaterialRenamedUI(MaterialDescriptorPtr material,
    std::wstring newMaterialDisplayName, lumf::LumfNodeName newMaterialNodeName)
{
    if (!material)
        return;
    for (const auto& descriptor : getMaterialDescriptors()) {
        // Matching is by equals, not by pointer, and goes on after a hit, so several descriptors
        // of one material are all renamed, with one materialsUpdated for each.
        if (!descriptor || !descriptor->equals(material.get()))
            continue;
        descriptor->setName(newMaterialDisplayName);
        // Origins are values: the renamed node gets an origin of its own.
        if (const auto* origin
            = dynamic_cast<const LumfFileMaterialOrigin*>(descriptor->getOrigin().get())) {
            // The new origin is built and filled completely before setOrigin, because origin
            // points into the old one, which setOrigin may release. Version and write time are
            // carried over, so that the node name is the one thing that differs.
            auto renamed
                = std::make_shared<LumfFileMaterialOrigin>(origin->getPath(), newMaterialNodeName);
            renamed->setVersion(origin->getVersion());
            renamed->setLastWriteTime(origin->getLastWriteTime());
            descriptor->setOrigin(std::move(renamed));
        }
        Q_EMIT materialsUpdated();
    }
}

} // namespace Libraries::ViewerLibrary::ViewModel::Rendering
