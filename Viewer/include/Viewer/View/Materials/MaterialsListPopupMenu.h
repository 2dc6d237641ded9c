/*
 * Adds folder navigation to the shared list menu: enabled states are set from outside, and the
 * base class's popup leaves disabled actions out of a context menu.
 */
#pragma once

#include <Viewer/View/Lists/ListPopupMenu.h>

namespace Vistrel::Viewer::View::Materials {

/// The materials list's menu: View, Open, Up, Refresh and Abort.
class MaterialsListPopupMenu final : public Lists::ListPopupMenu {
    Q_OBJECT

public:
    MaterialsListPopupMenu();
    ~MaterialsListPopupMenu() override;

    // Has no flag for Refresh; Up is switched separately through setUpEnabled.
    void setActionsEnabled(bool view, bool open, bool abort);
    void setUpEnabled(bool enabled);

signals:
    void viewActionTriggered();
    void openActionTriggered();
    void upActionTriggered();
    void refreshActionTriggered();
    void abortActionTriggered();

private:
    QAction* m_viewAction;
    QAction* m_openAction;
    QAction* m_upAction;
    QAction* m_refreshAction;
    QAction* m_abortAction;
};

} // namespace Vistrel::Viewer::View::Materials
