#pragma once

#include <QObject>

class QAction;
class QPoint;
class QWidget;

namespace Vistrel::View::Menus {

/// The application's menu: made for one click on the menu button, popped up
/// below it and destroyed afterwards. GUI thread only.
class MainMenu : public QObject {
    Q_OBJECT
public:
    MainMenu();

    /// Runs the popup at `position` (global coordinates) and dispatches the
    /// choice.
    void popup(QWidget* parent, const QPoint& position);
    /// Does what `action` stands for; nothing for any other action or null.
    void dispatch(QAction* action);

    QAction* languageAction() const { return m_languageAction; }
    QAction* documentationAction() const { return m_documentationAction; }
    QAction* acknowledgementsAction() const { return m_acknowledgementsAction; }
    QAction* aboutAction() const { return m_aboutAction; }
    QAction* exitAction() const { return m_exitAction; }

private:
    static void openDocumentation();

    QAction* m_languageAction;
    QAction* m_documentationAction;
    QAction* m_acknowledgementsAction;
    QAction* m_aboutAction;
    QAction* m_exitAction;
};

} // namespace Vistrel::View::Menus
