#pragma once

#include <QObject>
#include <QPoint>

#include <vector>

class QAction;
class QWidget;

namespace Vistrel::Viewer::View::Lists {

/// The actions of one thumbnail list, shown as a menu built for each
/// showing. The actions are children of the menu object; a chosen action
/// emits its `triggered` during `popup`. GUI thread only.
class ListPopupMenu : public QObject {
    Q_OBJECT

public:
    ~ListPopupMenu() override;

    /// Runs the menu modally at `globalPos` and returns when it closes. A
    /// context menu holds only the enabled actions; the menu button's shows
    /// them all, the disabled ones greyed. Separators that end up leading,
    /// trailing or doubled are hidden by the menu.
    void popup(QWidget* parent, QPoint globalPos, bool contextMenu);

protected:
    ListPopupMenu();

    /// A new action, disabled unless `enabled`, appended to the layout.
    QAction* addAction(const QString& text, bool enabled = false);
    void addSeparator();

private:
    /// In menu order; null stands for a separator.
    std::vector<QAction*> m_layout;
};

/// The menu of a list that has no folders: View, Refresh and Abort.
class ItemListPopupMenu : public ListPopupMenu {
    Q_OBJECT

public:
    ~ItemListPopupMenu() override;

    void setActionsEnabled(bool view, bool abort);

    QAction* viewAction() const noexcept { return m_viewAction; }
    QAction* refreshAction() const noexcept { return m_refreshAction; }
    QAction* abortAction() const noexcept { return m_abortAction; }

signals:
    void viewActionTriggered();
    void refreshActionTriggered();
    void abortActionTriggered();

protected:
    /// The texts come translated in the context of the concrete menu.
    ItemListPopupMenu(
        const QString& viewText, const QString& refreshText, const QString& abortText);

private:
    QAction* m_viewAction;
    QAction* m_refreshAction;
    QAction* m_abortAction;
};

} // namespace Vistrel::Viewer::View::Lists
