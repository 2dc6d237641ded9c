#pragma once

#include <QPoint>

#include <span>

class QAction;
class QWidget;

namespace Libraries::View::Helpers {

/// Runs a menu of the actions in `layout` (null stands for a separator) on
/// `parent`, modally at `globalPosition`, and returns when it closes; a
/// chosen action emits its `triggered` before that. With `enabledOnly` (a
/// context menu) the disabled actions are left out and the separators stay;
/// otherwise the disabled ones show greyed. GUI thread only.
void execActionMenu(
    QWidget* parent, QPoint globalPosition, std::span<QAction* const> layout, bool enabledOnly);

} // namespace Libraries::View::Helpers
