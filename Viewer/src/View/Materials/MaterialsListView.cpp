/*
 * Shows the materials of the current folder as thumbnails and acts on the selected one. Menu,
 * toolbar and double click lead to the same few methods, which read the selection afresh from the
 * view model's material list. Viewing goes to the scene actions, while opening sets a new current
 * path on the view model. Signals of the view model and its list come back to refresh the menu,
 * the Up controls and the item count.
 */
#include <Viewer/View/Materials/MaterialsListView.h>

#include <Libraries/Materials/Descriptor/MaterialOrigin.h>
#include <Libraries/Materials/MaterialListViews/MaterialListView.h>
#include <Libraries/Materials/MaterialLists/MaterialList.h>
#include <Viewer/View/Lists/SceneActions.h>
#include <Viewer/View/Materials/MaterialsListPopupMenu.h>
#include <Viewer/View/Materials/MaterialsListToolBar.h>
#include <Viewer/ViewModel/Materials/MaterialsViewModel.h>

#include <QGridLayout>

namespace Vistrel::Viewer::View::Materials {

using Libraries::Materials::Descriptor::MaterialDescriptor;
using Libraries::Materials::Descriptor::MaterialDescriptorPtr;

namespace {

// None of these types is also named in canBeOpened, so View and Open do not compete for one entry.
bool canBeViewed(std::int32_t type)
{
    return type == MaterialDescriptor::SingleMaterial
        || type == MaterialDescriptor::LayeredCombinedMaterial
        || type == MaterialDescriptor::LayeredPartialMaterial;
}

bool canBeOpened(std::int32_t type)
{
    return type == MaterialDescriptor::MaterialCatalog
        || type == MaterialDescriptor::MultiLayeredMaterial
        || type == MaterialDescriptor::FileSystemFolder;
}

/// The descriptor of the one selected entry, else null.
MaterialDescriptorPtr singleSelection(const Libraries::Materials::MaterialLists::MaterialList& list)
{
    const auto& selected = list.getSelectedMaterials();
    return selected.size() == 1 ? selected.front()->getDescriptor() : nullptr;
}

} // namespace

// The base class is given a MaterialsListToolBar here, and that is what makes the static_cast of
// toolBar() valid; change both together. The popup menu is held by shared pointer and is not a
// child of this widget.
MaterialsListView::MaterialsListView(
    ViewModel::Materials::MaterialsViewModel* materialsViewModel, Lists::SceneActions* sceneActions)
    : ThumbnailListView(new MaterialsListToolBar(), QStringLiteral("Materials/ThumbnailSize"))
    , m_materialsViewModel(materialsViewModel)
    , m_sceneActions(sceneActions)
    , m_materialsToolBar(static_cast<MaterialsListToolBar*>(toolBar()))
    , m_popupMenu(std::make_shared<MaterialsListPopupMenu>())
    , m_listWidget(new Libraries::Materials::MaterialListViews::MaterialListView(
          materialsViewModel->getMaterialList().get()))
{
    m_listWidget->setDragEnabled(true);
    gridLayout()->addWidget(m_listWidget, 1, 0);

    connect(m_popupMenu.get(), &MaterialsListPopupMenu::viewActionTriggered, this,
        &MaterialsListView::viewSelectedMaterial);
    connect(m_popupMenu.get(), &MaterialsListPopupMenu::openActionTriggered, this,
        &MaterialsListView::openSelectedMaterial);
    connect(m_popupMenu.get(), &MaterialsListPopupMenu::upActionTriggered, m_materialsViewModel,
        &ViewModel::Materials::MaterialsViewModel::navigateUp);
    connect(m_popupMenu.get(), &MaterialsListPopupMenu::refreshActionTriggered, this,
        &MaterialsListView::refresh);
    connect(m_popupMenu.get(), &MaterialsListPopupMenu::abortActionTriggered, m_materialsViewModel,
        &ViewModel::Materials::MaterialsViewModel::abort);

    // The list may already hold entries, and materialCountChanged reports just later changes.
    updateCount();
    m_materialsToolBar->setNavigationUpEnabled(true);

    using Libraries::Materials::MaterialLists::MaterialList;
    using ViewModel::Materials::MaterialsViewModel;
    const auto* list = m_materialsViewModel->getMaterialList().get();
    connect(m_materialsViewModel, &MaterialsViewModel::loadStatusChanged, this,
        &MaterialsListView::onLoadStatusChanged);
    connect(m_materialsViewModel, &MaterialsViewModel::navigationOptionsChanged, this,
        [this](bool upNavigationEnabled) {
            // The toolbar button and the Up action of the menu are set from the same signal, so
            // they agree after each change.
            m_materialsToolBar->setNavigationUpEnabled(upNavigationEnabled);
            m_popupMenu->setUpEnabled(upNavigationEnabled);
        });
    connect(
        list, &MaterialList::selectedMaterialsChanged, this, &MaterialsListView::updateMenuActions);
    connect(list, &MaterialList::materialCountChanged, this, &MaterialsListView::updateCount);
    // Both calls are made without asking for the type. Each checks it itself, so a single material
    // is viewed and a folder is opened.
    connect(m_listWidget,
        &Libraries::Materials::MaterialListViews::MaterialListView::materialDoubleClicked, this,
        [this] {
            viewSelectedMaterial();
            openSelectedMaterial();
        });
    connect(
        m_materialsToolBar, &MaterialsListToolBar::navigationButtonClicked, this, [this](int type) {
            if (type == MaterialsListToolBar::navigateUp)
                m_materialsViewModel->navigateUp();
        });
    connect(m_materialsToolBar, &Lists::ListToolBar::thumbnailSizeChanged, m_listWidget,
        [this](int size, bool final) { m_listWidget->setThumbnailSize(size, size, final); });

    // Comes after the connection to thumbnailSizeChanged, so that a size change made by the
    // restore also reaches the list widget.
    restoreThumbnailSize();
}

MaterialsListView::~MaterialsListView() = default;

void MaterialsListView::showMenu(QPoint globalPos, bool contextMenu)
{
    m_popupMenu->popup(this, globalPos, contextMenu);
}

// Runs on selection changes and, through the base class, when a load starts or finishes, since
// Abort depends on isLoading().
void MaterialsListView::updateMenuActions()
{
    const MaterialDescriptorPtr selected
        = singleSelection(*m_materialsViewModel->getMaterialList());
    // With nothing or several entries selected there is no descriptor, and the type becomes -1,
    // which stands for no material.
    const std::int32_t type = selected ? selected->getTypeCode() : -1;
    m_popupMenu->setActionsEnabled(canBeViewed(type), canBeOpened(type), isLoading());
}

void MaterialsListView::viewSelectedMaterial()
{
    const MaterialDescriptorPtr selected
        = singleSelection(*m_materialsViewModel->getMaterialList());
    // The check is repeated here because a double click gets here without passing the menu's
    // enabled state.
    if (selected && canBeViewed(selected->getTypeCode()))
        m_sceneActions->viewMaterial(selected);
}

void MaterialsListView::openSelectedMaterial()
{
    const MaterialDescriptorPtr selected
        = singleSelection(*m_materialsViewModel->getMaterialList());
    if (!selected || !canBeOpened(selected->getTypeCode()))
        return;
    // Just a material with a file origin has a path to go to. For another origin, or none, the
    // cast gives null and the call does nothing.
    const auto* origin = dynamic_cast<const Libraries::Materials::Descriptor::FileOrigin*>(
        selected->getOrigin().get());
    if (origin)
        m_materialsViewModel->setCurrentPath(origin->getPath());
}

void MaterialsListView::refresh()
{
    // The list is emptied before the reload is requested, so entries of the previous load do not
    // stay on display meanwhile.
    m_materialsViewModel->getMaterialList()->clear();
    m_materialsViewModel->refresh();
}

void MaterialsListView::updateCount()
{
    // QT_TR_NOOP just marks the texts for translation; setCount does the lookup and fills in %1.
    // Untranslated, 0 gives "No items", 1 gives "1 item" and 5 gives "5 items".
    setCount(m_materialsViewModel->getMaterialList()->getMaterialCount(), QT_TR_NOOP("No items"),
        QT_TR_NOOP("%1 item"), QT_TR_NOOP("%1 items"));
}

} // namespace Vistrel::Viewer::View::Materials
