#pragma once

#include <QObject>
#include <QPoint>

#include <array>
#include <memory>
#include <vector>

class QAction;
class QWidget;

namespace Libraries::Scenes::ObjectLists {
class SceneObjectListEntry;
}

namespace Libraries::ViewerLibrary::View::Settings {

/// The actions on the objects of a settings panel's list, each enabled for
/// the list's state, shown as a menu built for each showing. A chosen
/// action emits its signal during `showMenu`. GUI thread only.
class ObjectsPopupMenu : public QObject {
    Q_OBJECT

public:
    using EntryList
        = std::vector<std::shared_ptr<Libraries::Scenes::ObjectLists::SceneObjectListEntry>>;

    ObjectsPopupMenu();
    ~ObjectsPopupMenu() override;

    /// `enabled`: a scene is there and free to change; `editable`: the
    /// view-model lets the user hide and show objects.
    void updateActions(
        const EntryList& entries, const EntryList& selectedEntries, bool enabled, bool editable);
    /// Runs the menu modally at `globalPosition` and returns when it closes.
    /// A context menu leaves out the disabled actions; the separators stay.
    void showMenu(QWidget* parent, QPoint globalPosition, bool contextOnly);

    QAction* loadAction() const { return m_loadAction; }
    QAction* removeAction() const { return m_removeAction; }
    QAction* removeAllAction() const { return m_removeAllAction; }
    QAction* openInExplorerAction() const { return m_openInExplorerAction; }
    QAction* selectAllAction() const { return m_selectAllAction; }
    QAction* clearSelectionAction() const { return m_clearSelectionAction; }
    QAction* visibilityAction() const { return m_visibilityAction; }

signals:
    void loadActionTriggered();
    void removeActionTriggered();
    void removeAllActionTriggered();
    void openInExplorerActionTriggered();
    void selectAllActionTriggered();
    void clearSelectionActionTriggered();
    void visibilityActionTriggered();

private:
    QAction* m_loadAction;
    QAction* m_removeAction;
    QAction* m_removeAllAction;
    QAction* m_openInExplorerAction;
    QAction* m_selectAllAction;
    QAction* m_clearSelectionAction;
    QAction* m_visibilityAction;
};

} // namespace Libraries::ViewerLibrary::View::Settings
