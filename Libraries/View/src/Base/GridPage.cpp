/*
 * Lays a page out as a grid with its labels in column 0, whose width callers can read and set to
 * line up several pages.
 */
#include <Libraries/View/Base/GridPage.h>

#include <Libraries/View/Helpers/GridUtilities.h>

#include <QGridLayout>

namespace Libraries::View::Base {

GridPage::GridPage()
    : m_gridLayout(new QGridLayout())
{
    m_gridLayout->setContentsMargins(30, 5, 10, 10);
    m_gridLayout->setHorizontalSpacing(8);
    setLayout(m_gridLayout);
}

int GridPage::getLabelColumnWidth()
{
    return Helpers::getColumnWidth(m_gridLayout, 0);
}

// Sets a minimum only: labels wider than this still widen the column.
void GridPage::setLabelColumnWidth(int width)
{
    m_gridLayout->setColumnMinimumWidth(0, width);
}

void GridPage::setSignalsBlocked(bool blocked)
{
    Helpers::blockGridSignals(m_gridLayout, blocked);
}

} // namespace Libraries::View::Base
