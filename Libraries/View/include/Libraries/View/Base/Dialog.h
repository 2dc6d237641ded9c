#pragma once

#include <QDialog>

class QGridLayout;
class QHBoxLayout;

namespace Libraries::View::Base {

/// Base of the modal dialogs with OK and Cancel: a grid (margins 20, 20, 15,
/// 15; horizontal spacing 8) that the subclass fills row by row, then one
/// button row at the bottom right. GUI thread only.
class Dialog : public QDialog {
    Q_OBJECT
public:
    explicit Dialog(QWidget* parent);

protected:
    /// Once: an empty stretching row, then the button row below it spanning
    /// the grid's columns. Later calls change nothing.
    void addButtonRow();

    QGridLayout* m_gridLayout;
    QHBoxLayout* m_buttonLayout = nullptr;

protected slots:
    virtual void onOkButtonClicked();
    virtual void onCancelButtonClicked();
};

} // namespace Libraries::View::Base
