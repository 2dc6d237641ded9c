#pragma once

#include <QWidget>

namespace Libraries::View::Widgets {

/// The container of a composite in-place editor. An item view watches its
/// editor's own focus events, which a container never receives: this one
/// passes focus given to it on to its first focusable child and mirrors
/// focus entering and leaving its subtree as focus events on itself. Style
/// "treeViewEditorWidget". GUI thread only.
class TreeViewEditorWidget : public QWidget {
    Q_OBJECT
public:
    TreeViewEditorWidget();
    ~TreeViewEditorWidget() override;

    bool event(QEvent* event) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private slots:
    void onFocusChanged(QWidget* oldFocusWidget, QWidget* newFocusWidget);
};

} // namespace Libraries::View::Widgets
