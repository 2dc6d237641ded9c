#pragma once

#include <QWidget>

class QGridLayout;

namespace Libraries::View::Base {

/// Base of the pages that fill the main window: a grid (margins 30, 5, 10,
/// 10; horizontal spacing 8) whose column 0 holds the labels. GUI thread
/// only.
class GridPage : public QWidget {
public:
    GridPage();

    /// The widest one-column widget of column 0 (its minimum size hint).
    virtual int getLabelColumnWidth();
    virtual void setLabelColumnWidth(int width);
    virtual void setSignalsBlocked(bool blocked);

protected:
    QGridLayout* m_gridLayout;
};

} // namespace Libraries::View::Base
