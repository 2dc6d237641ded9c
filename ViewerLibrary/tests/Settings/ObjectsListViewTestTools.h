#pragma once

// Reading the menus and answering the dialogs that the objects list runs
// modally: a timer looks for them while the call that opened them waits.

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPoint>
#include <QString>
#include <QTimer>

#include <functional>
#include <utility>
#include <vector>

namespace ObjectsListTesting {

struct ShownMenu {
    /// Visible entries in order with their enabled state; "-" a separator.
    std::vector<std::pair<QString, bool>> entries;
    QPoint position;
    bool shown = false;
};

/// Runs `open`, reads the popup menu it shows, then triggers the entry
/// named `choice` (none when empty) and closes the menu.
inline ShownMenu readMenu(const std::function<void()>& open, const QString& choice = {})
{
    ShownMenu menuShown;
    QTimer reader;
    QObject::connect(&reader, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        reader.stop();
        menuShown.shown = true;
        menuShown.position = menu->pos();
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator())
                menuShown.entries.emplace_back(QStringLiteral("-"), false);
            else if (action->isVisible())
                menuShown.entries.emplace_back(action->text(), action->isEnabled());
            if (!choice.isEmpty() && action->text() == choice)
                chosen = action;
        }
        menu->close();
        if (chosen)
            chosen->activate(QAction::Trigger);
    });
    reader.start(10);
    open();
    return menuShown;
}

/// The next modal widget that shows is handed to `answer` (which must
/// close it); the timer then goes.
inline void answerNextModal(std::function<void(QWidget*)> answer)
{
    auto* timer = new QTimer();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, answer = std::move(answer)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        answer(modal);
    });
    timer->start();
}

} // namespace ObjectsListTesting
