#pragma once

#include <QObject>

#include <vector>

class QFrame;
class QGridLayout;
class QToolButton;
class QWidget;

namespace Libraries::View::Widgets {

/// Keeps every control of a one-row bar laid out by a grid within reach
/// when the bar is narrower than its controls, as a Qt tool bar does: the
/// groups that do not fit leave the bar from the right and show in a popup
/// under an extension button at the bar's right end; when the bar widens
/// they go back to their columns. A group starts at the column of the
/// widget that `addGroup` names and runs up to the next group (the last one
/// up to the extension button); the columns left of the first group stay.
///
/// The bar's grid no longer sets the bar's minimum size, so the bar's
/// minimumSizeHint should give `minimumWidth`. The overflow is a child of
/// the bar and watches its resizes; the widgets keep their signals and
/// their owners change only between the bar and the popup. GUI thread only.
class ToolBarOverflow final : public QObject {
    Q_OBJECT

public:
    /// The extension button goes behind the last column of row 0.
    ToolBarOverflow(QWidget* bar, QGridLayout* grid);
    ~ToolBarOverflow() override;

    /// `first` starts a group; it must sit in row 0 of the grid.
    void addGroup(QWidget* first);
    /// The bar's width with every group in the popup.
    int minimumWidth() const;
    /// Puts back what fits into `width` and moves the rest into the popup.
    void fit(int width);

    QToolButton* extensionButton() const { return m_button; }
    QFrame* popup() const { return m_popup; }
    void showPopup();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct MovedWidget;
    struct MovedColumn;
    struct MovedGroup;

    int requiredWidth() const;
    void moveOut(int firstColumn, int endColumn);
    void restoreAll();
    void layOutPopup();

    QWidget* m_bar;
    QGridLayout* m_grid;
    QToolButton* m_button;
    QFrame* m_popup;
    QGridLayout* m_popupGrid;
    std::vector<QWidget*> m_groupStarts;
    /// Rightmost group first, the order they left the bar in.
    std::vector<MovedGroup> m_moved;
    bool m_fitting = false;
};

} // namespace Libraries::View::Widgets
