#pragma once

#include <QObject>
#include <QPoint>

class QAction;
class QWidget;

namespace Vistrel::Viewer::View::Environments {

/// The actions View, Refresh and Abort of the environment list, each
/// reported as a signal, shown as a menu built for each showing. At first
/// only Refresh is enabled. GUI thread only.
class EnvironmentsListPopupMenu final : public QObject {
    Q_OBJECT

public:
    EnvironmentsListPopupMenu();
    ~EnvironmentsListPopupMenu() override;

    void setActionsEnabled(bool view, bool abort);
    /// Runs the menu modally at `globalPos`: View, separator, Refresh,
    /// Abort. As a context menu it holds only the enabled actions; from the
    /// menu button it holds all, the disabled ones greyed.
    void popup(QWidget* parent, QPoint globalPos, bool contextMenu);

    QAction* viewAction() const noexcept { return m_viewAction; }
    QAction* refreshAction() const noexcept { return m_refreshAction; }
    QAction* abortAction() const noexcept { return m_abortAction; }

signals:
    void viewActionTriggered();
    void refreshActionTriggered();
    void abortActionTriggered();

private:
    QAction* m_viewAction;
    QAction* m_refreshAction;
    QAction* m_abortAction;
};

} // namespace Vistrel::Viewer::View::Environments
