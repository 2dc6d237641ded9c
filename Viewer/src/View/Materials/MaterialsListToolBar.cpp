/*
 * Adds a button for going one level up to the list toolbar and reports its click as
 * navigationButtonClicked(navigateUp). The button is disabled until setNavigationUpEnabled turns
 * it on.
 */
#include <Viewer/View/Materials/MaterialsListToolBar.h>

#include <Libraries/View/Widgets/IncompressiblePushButton.h>

#include <QGridLayout>
#include <QVariant>

namespace Vistrel::Viewer::View::Materials {

MaterialsListToolBar::MaterialsListToolBar()
    : ListToolBar(4)
{
    auto* button = new Libraries::View::Widgets::IncompressiblePushButton();
    button->setProperty("style", QStringLiteral("upNavigationButton"));
    button->setToolTip(tr("Navigate one level up"));
    button->setEnabled(false);
    // Column 1 is a 2-pixel gap and column 2 holds the button, both below the 4 given to the base
    // as first shared column.
    m_gridLayout->setColumnMinimumWidth(1, 2);
    m_gridLayout->addWidget(button, 0, 2);
    m_upNavigationButton = button;
    connect(button, &QPushButton::clicked, this, &MaterialsListToolBar::onNavigationButtonClicked);
}

MaterialsListToolBar::~MaterialsListToolBar() = default;

void MaterialsListToolBar::setNavigationUpEnabled(bool enabled)
{
    m_upNavigationButton->setEnabled(enabled);
}

void MaterialsListToolBar::onNavigationButtonClicked()
{
    if (sender() == m_upNavigationButton)
        emit navigationButtonClicked(navigateUp);
}

} // namespace Vistrel::Viewer::View::Materials
