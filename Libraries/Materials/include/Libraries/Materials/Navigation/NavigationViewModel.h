#pragma once

#include <Libraries/Materials/Control/NavigationTypes.h>
#include <Libraries/Materials/MaterialLists/MaterialList.h>
#include <Libraries/Materials/MaterialLists/MonitoredMaterialList.h>

#include <boost/signals2/connection.hpp>

#include <QObject>

#include <memory>

namespace Libraries::Materials::Control {
class NavigationControl;
class MonitoringControl;
class QueuedPoster;
} // namespace Libraries::Materials::Control

namespace Libraries::Materials::Navigation {

class NavigationHistory;

/// The two-level material browser: a top-level list of material files and,
/// once a container (catalog or multi-layered file) is opened, the lower
/// level of its materials, loaded by the navigation control and kept in step
/// with the file system. Browser-style history with back, forward and up.
/// GUI thread only; results from the control threads arrive as queued calls
/// and batches of a level already left are dropped.
class NavigationViewModel : public QObject {
    Q_OBJECT

public:
    static constexpr int historySize = 64;

    /// Both controls are used, not owned; they must outlive the view-model.
    NavigationViewModel(Control::NavigationControl* navigationControl,
        Control::MonitoringControl* monitoringControl, QObject* parent = nullptr);
    ~NavigationViewModel() override;

    void navigateBackward();
    void navigateForward();
    void navigateUp();
    /// Opens a catalog or multi-layered file; other descriptors are ignored.
    void openMaterial(const Descriptor::MaterialDescriptorPtr& descriptor);

    MaterialLists::MaterialList& topLevelMaterials() noexcept { return m_topLevelMaterials; }
    MaterialLists::MonitoredMaterialList& lowerLevelMaterials() noexcept
    {
        return m_lowerLevelMaterials;
    }
    const Descriptor::MaterialDescriptorPtr& currentLevel() const noexcept
    {
        return m_currentLevel;
    }
    const NavigationHistory& history() const noexcept { return *m_history; }

signals:
    void levelChanged(bool isTopLevelVisible);
    void navigationOptionsChanged(
        bool backwardNavigationEnabled, bool forwardNavigationEnabled, bool upNavigationEnabled);
    void navigationStatusChanged(Libraries::Materials::Control::NavigationStatusPtr status);
    void reloadStatusChanged(Libraries::Materials::Control::ReloadStatusPtr status);
    void materialCountChanged();
    void selectedMaterialsChanged();
    void materialsReloaded(
        Libraries::Materials::Descriptor::MaterialDescriptorListPtr reloadedMaterials);
    void materialsRemoved(
        Libraries::Materials::Descriptor::MaterialDescriptorListPtr removedMaterials);

private slots:
    void onNavigationMaterialsLoadedUI(
        Libraries::Materials::Control::NavigationRequestPtr navigationRequest,
        Libraries::Materials::Descriptor::MaterialDescriptorListPtr loadedMaterials,
        bool continued);
    void onNavigationStatusChangedUI(Libraries::Materials::Control::NavigationStatusPtr status);
    void onReloadStatusChangedUI(Libraries::Materials::Control::ReloadStatusPtr status);
    void onMaterialAddedToCatalogUI(
        Libraries::Materials::Descriptor::MaterialDescriptorPtr material);
    void onMaterialsRenamed(
        Libraries::Materials::Descriptor::MaterialDescriptorListPtr previousMaterials,
        Libraries::Materials::Descriptor::MaterialDescriptorListPtr renamedMaterials);

private:
    void navigateTo(const Descriptor::MaterialDescriptorPtr& level);
    Descriptor::MaterialDescriptorListPtr topLevelDescriptors() const;
    void announceOptions(bool upEnabled);

    Control::NavigationControl* m_navigationControl;
    MaterialLists::MaterialList m_topLevelMaterials;
    MaterialLists::MonitoredMaterialList m_lowerLevelMaterials;
    Descriptor::MaterialDescriptorPtr m_currentLevel;
    std::unique_ptr<NavigationHistory> m_history;
    std::shared_ptr<Control::QueuedPoster> m_poster;
    boost::signals2::scoped_connection m_loadedConnection;
    boost::signals2::scoped_connection m_navigationStatusConnection;
    boost::signals2::scoped_connection m_reloadStatusConnection;
};

} // namespace Libraries::Materials::Navigation
