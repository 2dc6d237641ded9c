/*
 * Joins the tool bar, thumbnail list and popup menu into one panel for environments and applies
 * the chosen one to the scene. A double click and the menu's view action both lead to
 * applyEnvironment(). Refreshing and aborting are passed on as signals, and the load status comes
 * back through onLoadStatusChanged(), which drives the progress display and the menu. The
 * thumbnail size is kept in the settings from one run to the next.
 */
#include <Viewer/View/Environments/EnvironmentsListView.h>

#include <Viewer/View/Environments/EnvironmentListView.h>
#include <Viewer/View/Environments/EnvironmentsListPopupMenu.h>
#include <Viewer/View/Environments/EnvironmentsListToolBar.h>
#include <Viewer/ViewModel/Environments/EnvironmentList.h>

#include <ViewerLibrary/ViewModel/Rendering/SceneRenderingEditViewModel.h>

#include <Libraries/View/Widgets/ShrinkBox.h>

#include <QGridLayout>
#include <QSettings>
#include <QVariant>

namespace Vistrel::Viewer::View::Environments {

using Control::Data::LoadStatus;
using ViewModel::Environments::EnvironmentList;
using ViewModel::Environments::EnvironmentListEntry;

namespace {

const QString thumbnailSizeKey = QStringLiteral("Environments/ThumbnailSize");
constexpr int progressDelayMilliseconds = 1000;
constexpr int menuButtonGap = 3;

} // namespace

// Both list and scene are borrowed: this widget uses them through plain pointers and does not
// delete them.
EnvironmentsListView::EnvironmentsListView(EnvironmentList* list,
    Libraries::ViewerLibrary::ViewModel::Rendering::SceneRenderingEditViewModel* scene)
    : QWidget(nullptr)
    , m_list(list)
    , m_scene(scene)
    , m_toolBar(new EnvironmentsListToolBar())
    , m_popupMenu(std::make_shared<EnvironmentsListPopupMenu>())
    , m_listView(new EnvironmentListView(list))
{
    setProperty("style", QStringLiteral("thumbnailListView"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(0);
    grid->addWidget(new Libraries::View::Widgets::ShrinkBox<EnvironmentsListToolBar>(
                        m_toolBar, QSizePolicy::Expanding, QSizePolicy::Minimum),
        0, 0);
    m_listView->setDragActions(Qt::CopyAction);
    grid->addWidget(m_listView, 1, 0);

    connect(m_popupMenu.get(), &EnvironmentsListPopupMenu::viewActionTriggered, this,
        &EnvironmentsListView::onViewActionTriggered);
    connect(m_popupMenu.get(), &EnvironmentsListPopupMenu::refreshActionTriggered, this,
        &EnvironmentsListView::onRefreshActionTriggered);
    connect(m_popupMenu.get(), &EnvironmentsListPopupMenu::abortActionTriggered, this,
        &EnvironmentsListView::abortRequested);

    // With this policy Qt emits customContextMenuRequested instead of calling contextMenuEvent().
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& position) { m_popupMenu->popup(this, mapToGlobal(position), true); });

    // The count signal reports later changes only, so the first text is set by hand.
    updateInfoText();

    connect(m_list, &EnvironmentList::selectedEnvironmentsChanged, this,
        &EnvironmentsListView::onSelectedEnvironmentsChanged);
    connect(m_list, &EnvironmentList::environmentCountChanged, this,
        &EnvironmentsListView::updateInfoText);
    connect(m_listView, &EnvironmentListView::environmentDoubleClicked, this,
        &EnvironmentsListView::applyEnvironment);
    connect(m_toolBar, &EnvironmentsListToolBar::menuButtonClicked, this,
        [this](const QRect& buttonRect) {
            // The rectangle is relative to the tool bar, which therefore does the mapping to the
            // screen. The menu opens three pixels under the button.
            const QPoint below = buttonRect.bottomLeft() + QPoint(0, menuButtonGap);
            m_popupMenu->popup(this, m_toolBar->mapToGlobal(below), false);
        });
    connect(m_toolBar, &EnvironmentsListToolBar::thumbnailSizeChanged, this,
        &EnvironmentsListView::onThumbnailSizeChanged);

    // Comes last, when thumbnailSizeChanged is connected, so that a size signal sent while
    // restoring reaches the list view.
    loadSettings();
}

EnvironmentsListView::~EnvironmentsListView()
{
    // The tool bar can still be asked for its size here, because child widgets are deleted later,
    // by the base class destructor.
    saveSettings();
    m_popupMenu.reset();
}

void EnvironmentsListView::loadSettings()
{
    // Passes 0 to the tool bar when no size has been stored.
    m_toolBar->setThumbnailSize(QSettings().value(thumbnailSizeKey, 0).toInt());
}

void EnvironmentsListView::saveSettings()
{
    QSettings().setValue(thumbnailSizeKey, m_toolBar->thumbnailSize());
}

void EnvironmentsListView::updateInfoText()
{
    const int count = m_list->getEnvironmentCount();
    QString text;
    if (count == 0)
        text = tr("No environments");
    else if (count == 1)
        text = tr("%1 environment").arg(count);
    else
        text = tr("%1 environments").arg(count);
    m_toolBar->setInfoText(text);
}

void EnvironmentsListView::updateActions()
{
    // The first argument is true for exactly one selected environment, as the view action can
    // apply just one. The method has to run after each change of the selection or of m_loading.
    m_popupMenu->setActionsEnabled(m_list->getSelectedEnvironments().size() == 1, m_loading);
}

// m_loading changes at Started and Finished; Processing leaves it alone, so the menu need not be
// updated for it. A null status is ignored.
void EnvironmentsListView::onLoadStatusChanged(Control::Data::LoadStatusPtr loadStatus)
{
    if (!loadStatus)
        return;
    if (loadStatus->state == LoadStatus::Started) {
        m_toolBar->startProgress(progressDelayMilliseconds);
        m_toolBar->setProgressText(tr("Loading..."));
        m_loading = true;
    } else if (loadStatus->state == LoadStatus::Finished) {
        m_toolBar->stopProgress();
        m_loading = false;
    }
    if (loadStatus->state != LoadStatus::Processing)
        updateActions();
}

void EnvironmentsListView::onSelectedEnvironmentsChanged()
{
    updateActions();
}

void EnvironmentsListView::applyEnvironment(const EnvironmentListEntry* entry)
{
    // A double click may deliver a null entry, which is ignored, as is an entry without a
    // descriptor.
    if (!entry || !entry->getDescriptor())
        return;
    const auto& descriptor = *entry->getDescriptor();
    // A point light is a mode of the scene and has no map to load. For the others, the path's
    // native string is handed over as it is to build the Boost path that the scene expects.
    if (descriptor.isPointLight)
        m_scene->setPointLightMode(true);
    else
        m_scene->loadEnvironmentMap(boost::filesystem::path(descriptor.path.native()));
}

void EnvironmentsListView::onViewActionTriggered()
{
    const auto& selected = m_list->getSelectedEnvironments();
    // Checked again here, since the selection may have changed after the menu was last updated.
    if (selected.size() == 1)
        applyEnvironment(selected.front().get());
}

void EnvironmentsListView::onRefreshActionTriggered()
{
    // The list is emptied before the request goes out; the other way round, entries added while
    // the signal is handled would be wiped again.
    m_list->clear();
    emit refreshRequested();
}

void EnvironmentsListView::onThumbnailSizeChanged(int size, bool)
{
    m_listView->setThumbnailSize(size);
}

} // namespace Vistrel::Viewer::View::Environments
