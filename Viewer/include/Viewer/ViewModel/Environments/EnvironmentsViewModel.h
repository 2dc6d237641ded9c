#pragma once

#include <Viewer/Control/Data/LoadStatus.h>
#include <Viewer/Control/Environments/EnvironmentDescriptor.h>

#include <QObject>

#include <memory>

namespace Vistrel::Viewer::Control::Environments {
class EnvironmentsControl;
}
namespace Vistrel::Viewer::ViewModel {
template <class ListPtr> class ListRelay;
}

namespace Vistrel::Viewer::ViewModel::Environments {

class EnvironmentList;

/// The GUI-thread model of the environments side bar: the maps of
/// "Data/Environments" under the data root, listed by the environments
/// control, with the point-light entry after them. Results are re-posted
/// from the control's thread as queued calls of the `...UI` slots. The
/// control must outlive the view-model; its `stop` comes first at shutdown.
class EnvironmentsViewModel : public QObject {
    Q_OBJECT

public:
    explicit EnvironmentsViewModel(Control::Environments::EnvironmentsControl* control);
    ~EnvironmentsViewModel() override;

    /// Starts the first listing.
    void initialize();
    /// Lists the environments folder again, cancelling a listing under way.
    void loadEnvironments();
    /// Cancels the control's work.
    void abort();

    const std::shared_ptr<EnvironmentList>& getEnvironmentList() const noexcept
    {
        return m_environmentList;
    }

signals:
    void loadStatusChanged(Vistrel::Viewer::Control::Data::LoadStatusPtr loadStatus);

private slots:
    void onEnvironmentsLoadedUI(
        Vistrel::Viewer::Control::Environments::EnvironmentDescriptorListPtr loadedEnvironments,
        bool continued);
    void onLoadStatusChangedUI(Vistrel::Viewer::Control::Data::LoadStatusPtr loadStatus);

private:
    using Relay = ListRelay<Control::Environments::EnvironmentDescriptorListPtr>;

    Control::Environments::EnvironmentsControl* m_control;
    std::shared_ptr<EnvironmentList> m_environmentList;
    std::shared_ptr<Relay> m_relay;
};

} // namespace Vistrel::Viewer::ViewModel::Environments
