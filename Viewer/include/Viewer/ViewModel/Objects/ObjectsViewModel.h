#pragma once

#include <Libraries/Scenes/Descriptor/SceneObjectDescriptor.h>
#include <Viewer/Control/Data/LoadStatus.h>

#include <QObject>

#include <memory>

namespace Libraries::Scenes::ObjectLists {
class SceneObjectList;
}
namespace Vistrel::Viewer::Control::Objects {
class ObjectsControl;
}
namespace Vistrel::Viewer::ViewModel {
template <class ListPtr> class ListRelay;
}

namespace Vistrel::Viewer::ViewModel::Objects {

/// The GUI-thread model of the objects side bar: the object files of
/// "Data/Objects" under the data root, listed by the objects control and
/// re-posted from its thread as queued calls of the `...UI` slots. The
/// control must outlive the view-model; its `stop` comes first at shutdown.
class ObjectsViewModel : public QObject {
    Q_OBJECT

public:
    explicit ObjectsViewModel(Control::Objects::ObjectsControl* control);
    ~ObjectsViewModel() override;

    /// Starts the first listing.
    void initialize();
    /// Lists the objects folder again, cancelling a listing under way.
    void loadObjects();
    /// Cancels the control's work.
    void abort();

    const std::shared_ptr<Libraries::Scenes::ObjectLists::SceneObjectList>&
    getObjectList() const noexcept
    {
        return m_objectList;
    }

signals:
    void loadStatusChanged(Vistrel::Viewer::Control::Data::LoadStatusPtr loadStatus);

private slots:
    void onObjectsLoadedUI(
        Libraries::Scenes::Descriptor::SceneObjectDescriptorListPtr loadedObjects, bool continued);
    void onLoadStatusChangedUI(Vistrel::Viewer::Control::Data::LoadStatusPtr loadStatus);

private:
    using Relay = ListRelay<Libraries::Scenes::Descriptor::SceneObjectDescriptorListPtr>;

    Control::Objects::ObjectsControl* m_control;
    std::shared_ptr<Libraries::Scenes::ObjectLists::SceneObjectList> m_objectList;
    std::shared_ptr<Relay> m_relay;
};

} // namespace Vistrel::Viewer::ViewModel::Objects
