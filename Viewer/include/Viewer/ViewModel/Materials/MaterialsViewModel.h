#pragma once

#include <Libraries/Materials/Descriptor/MaterialDescriptor.h>
#include <Viewer/Control/Data/LoadStatus.h>

#include <QObject>

#include <filesystem>
#include <memory>

namespace Libraries::Materials::MaterialLists {
class MaterialList;
}
namespace Vistrel::Viewer::Control::Materials {
class MaterialsControl;
}

namespace Vistrel::Viewer::ViewModel {
template <class ListPtr> class ListRelay;
}

namespace Vistrel::Viewer::ViewModel::Materials {

class PropertiesViewModel;

/// The GUI-thread model of the materials side bar: the listed folder, the
/// material list its listing fills and the properties of the material in
/// focus. Results of the materials control arrive on its thread and are
/// re-posted by name as queued calls of the `...UI` slots. The control must
/// outlive the view-model; its `stop` comes first at shutdown.
class MaterialsViewModel : public QObject {
    Q_OBJECT

public:
    explicit MaterialsViewModel(Control::Materials::MaterialsControl* control);
    ~MaterialsViewModel() override;

    /// Loads the metadata definitions into the properties; no listing.
    void initialize();
    /// Lists `path` (made absolute, a trailing separator dropped) unless it
    /// is the folder listed already.
    void setCurrentPath(const std::filesystem::path& path);
    /// Lists the parent folder, when there is one.
    void navigateUp();
    /// Lists the current folder again.
    void refresh();
    /// Cancels the control's work.
    void abort();
    /// Asks the list's views to select the first entry equal to each
    /// descriptor (repeats kept, no match leaves none); null does nothing.
    void selectMaterials(
        const Libraries::Materials::Descriptor::MaterialDescriptorListPtr& descriptors);

    const std::shared_ptr<Libraries::Materials::MaterialLists::MaterialList>&
    getMaterialList() const noexcept
    {
        return m_materialList;
    }
    const std::shared_ptr<PropertiesViewModel>& getPropertiesViewModel() const noexcept
    {
        return m_propertiesViewModel;
    }
    const std::filesystem::path& getCurrentPath() const noexcept { return m_currentPath; }

signals:
    void currentPathChanged(std::filesystem::path currentPath);
    void navigationOptionsChanged(bool upNavigationEnabled);
    void loadStatusChanged(Vistrel::Viewer::Control::Data::LoadStatusPtr loadStatus);

private slots:
    void onMaterialsLoadedUI(
        Libraries::Materials::Descriptor::MaterialDescriptorListPtr loadedMaterials,
        bool continued);
    void onLoadStatusChangedUI(Vistrel::Viewer::Control::Data::LoadStatusPtr loadStatus);

private:
    using Relay = ListRelay<Libraries::Materials::Descriptor::MaterialDescriptorListPtr>;

    void listCurrentPath();
    void updateNavigationOptions();

    Control::Materials::MaterialsControl* m_control;
    std::shared_ptr<Libraries::Materials::MaterialLists::MaterialList> m_materialList;
    std::filesystem::path m_currentPath;
    std::shared_ptr<PropertiesViewModel> m_propertiesViewModel;
    std::shared_ptr<Relay> m_relay;
};

} // namespace Vistrel::Viewer::ViewModel::Materials
