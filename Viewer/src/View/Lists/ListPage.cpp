/*
 * Lays out one list widget in grid row 1, which gets the stretch, with 10-pixel margins above and
 * below.
 */
#include <Viewer/View/Lists/ListPage.h>

#include <QGridLayout>

namespace Vistrel::Viewer::View::Lists {

ListPage::ListPage(QWidget* listView)
{
    m_gridLayout->setContentsMargins(0, 10, 0, 10);
    m_gridLayout->addWidget(listView, 1, 0);
    m_gridLayout->setRowStretch(1, 1);
}

ListPage::~ListPage() = default;

} // namespace Vistrel::Viewer::View::Lists
