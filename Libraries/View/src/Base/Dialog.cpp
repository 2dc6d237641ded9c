/*
 * Gives dialogs a grid with common margins and, on request, a right-aligned button row. Derived
 * dialogs fill the grid before addButtonRow(), which goes below the rows present.
 */
#include <Libraries/View/Base/Dialog.h>

#include <QGridLayout>
#include <QHBoxLayout>

namespace Libraries::View::Base {

Dialog::Dialog(QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
    , m_gridLayout(new QGridLayout())
{
    m_gridLayout->setContentsMargins(20, 20, 15, 15);
    m_gridLayout->setHorizontalSpacing(8);
    setLayout(m_gridLayout);
}

void Dialog::addButtonRow()
{
    if (m_buttonLayout)
        return;
    // With content in rows 0 and 1, rowCount() is 2: row 2 becomes the stretching gap, row 3 holds
    // the buttons.
    const int row = m_gridLayout->rowCount();
    m_gridLayout->setRowMinimumHeight(row, 10);
    m_gridLayout->setRowStretch(row, 1);
    m_buttonLayout = new QHBoxLayout();
    m_buttonLayout->addStretch();
    m_buttonLayout->setSpacing(10);
    m_gridLayout->addLayout(m_buttonLayout, row + 1, 0, 1, m_gridLayout->columnCount());
}

void Dialog::onOkButtonClicked()
{
    accept();
}

void Dialog::onCancelButtonClicked()
{
    reject();
}

} // namespace Libraries::View::Base
