#pragma once

#include <Libraries/Materials/Descriptor/MaterialDescriptor.h>
#include <Libraries/Materials/MaterialLists/MaterialList.h>
#include <Libraries/Monitoring/MetaTypes.h>

#include <boost/signals2/connection.hpp>

#include <QObject>

#include <memory>
#include <string>

namespace Libraries::Materials::Control {
class MonitoringControl;
class QueuedPoster;
} // namespace Libraries::Materials::Control

namespace Libraries::Materials::MaterialLists {

/// A material list kept in step with the file system: it registers the
/// folders of its materials with the monitor (its address is its subscriber
/// identity), turns the monitor's reports into removals, renamings and
/// reloads of its entries, and applies the reload results it asked the
/// monitoring control for. GUI thread only; the monitor's and the control's
/// deliveries arrive as queued calls.
class MonitoredMaterialList : public QObject {
    Q_OBJECT

public:
    /// `sorted`: whether entries are kept in sorted order (false keeps the
    /// order of arrival, as a container lists in file order).
    MonitoredMaterialList(
        Control::MonitoringControl* monitoringControl, bool sorted, QObject* parent = nullptr);
    ~MonitoredMaterialList() override;

    /// Adds `materials` (after clearing, with `clearFirst`) and watches their
    /// folders, replacing the earlier ones with `clearFirst`; `unique` skips
    /// descriptors already listed.
    void addMaterials(
        const Descriptor::MaterialDescriptorListPtr& materials, bool clearFirst, bool unique);
    /// Empties the list and ends its monitoring.
    void clear();

    MaterialList& materialList() noexcept { return m_materialList; }

signals:
    void materialsRenamed(
        Libraries::Materials::Descriptor::MaterialDescriptorListPtr previousMaterials,
        Libraries::Materials::Descriptor::MaterialDescriptorListPtr renamedMaterials);
    void materialsReloaded(
        Libraries::Materials::Descriptor::MaterialDescriptorListPtr reloadedMaterials);
    void materialsRemoved(
        Libraries::Materials::Descriptor::MaterialDescriptorListPtr removedMaterials);

private slots:
    void onMaterialsDeletedUI(
        Libraries::Materials::Descriptor::MaterialDescriptorListPtr materials);
    void onMaterialConvertedUI(Libraries::Materials::Descriptor::MaterialDescriptorPtr material);
    void onMaterialRenamedUI(Libraries::Materials::Descriptor::MaterialDescriptorPtr material,
        std::wstring newMaterialDisplayName, std::string newMaterialNodeName);
    void onFileOrDirectoryChangedUI(Libraries::Monitoring::FileSystemMonitoringReportPtr report);
    void onMaterialsReloadedUI(
        Libraries::Materials::Descriptor::MaterialDescriptorListPtr materialsToReload,
        Libraries::Materials::Descriptor::MaterialDescriptorListPtr reloadedMaterials);

private:
    void monitorMaterials(const Descriptor::MaterialDescriptorListPtr& materials, bool replace);
    void refreshMonitoring();
    static bool matchesRenamedMaterial(const Descriptor::MaterialDescriptor& renamed,
        const Descriptor::MaterialDescriptor& candidate);
    void renameEntries(const Libraries::Monitoring::FileSystemMonitoringReport& report,
        const Descriptor::MaterialDescriptorListPtr& collected, bool folderMatch);

    Control::MonitoringControl* m_monitoringControl;
    MaterialList m_materialList;
    bool m_sorted;
    std::shared_ptr<Control::QueuedPoster> m_poster;
    boost::signals2::scoped_connection m_reportConnection;
    boost::signals2::scoped_connection m_reloadConnection;
};

} // namespace Libraries::Materials::MaterialLists
