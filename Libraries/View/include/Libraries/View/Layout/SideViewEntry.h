#pragma once

#include <QString>

#include <memory>

class QAbstractButton;
class QWidget;

namespace Libraries::View::Layout {

/// The sides of a layout view; they index every per-side list, Left first.
enum class SideViewPosition { Left = 0, Right = 1 };

/// One side view of a layout view: its content, the text of its expansion
/// button, the untranslated name used in settings keys, the button, and the
/// pane width remembered for it (pixels). A plain record: the widgets are
/// owned by the layout view's stacks and side bars.
struct SideViewEntry {
    QWidget* view = nullptr;
    QString title;
    QString name;
    QAbstractButton* button = nullptr;
    int expandedWidth = 0;
};

using SideViewEntryPtr = std::shared_ptr<SideViewEntry>;

} // namespace Libraries::View::Layout
