#pragma once

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

/// Answers the next popup menu from the event loop, as a user would: notes
/// what it shows ("-" for a visible separator, "(Text)" for a disabled
/// action), then clicks the action of `choice` (a disabled one does nothing) or
/// closes the menu.
class MenuProbe {
public:
    explicit MenuProbe(QString choice = {})
        : m_choice(std::move(choice))
    {
        QTimer::singleShot(100, [this] { answer(); });
    }

    std::vector<std::string> shown;
    bool answered = false;
    QPoint position;

private:
    void answer()
    {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) {
            QTimer::singleShot(50, [this] { answer(); });
            return;
        }
        answered = true;
        position = menu->pos();
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator()) {
                if (menu->actionGeometry(action).height() > 0)
                    shown.push_back("-");
                continue;
            }
            const std::string text = action->text().toStdString();
            shown.push_back(action->isEnabled() ? text : "(" + text + ")");
            if (action->text() == m_choice)
                chosen = action;
        }
        if (chosen)
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
        if (menu->isVisible())
            menu->close();
    }

    QString m_choice;
};
