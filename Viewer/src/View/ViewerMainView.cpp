/*
 * Builds the viewer's main widget and links it to the view-model it owns. The constructor creates
 * the four pages from the view-model, arranges them in a layout view with the rendering page in
 * the middle and three pages on the left, and then connects the signals. Work that can fail or
 * take long belongs to initialize(), which the owner calls after construction. Signals from the
 * view-model end in an error display or the info overlay, while signals from the layout end in
 * mainMenuButtonClicked or in a style property on the rendering frame. close() ends the session
 * and takes effect once, whether the owner or the destructor calls it first.
 */
#include <Viewer/View/ViewerMainView.h>

#include "Environments/EnvironmentsResources.h"
#include "Lists/ListsResources.h"
#include "Rendering/RenderingResources.h"

#include <Viewer/View/Environments/EnvironmentsView.h>
#include <Viewer/View/Materials/MaterialsView.h>
#include <Viewer/View/Objects/ObjectsView.h>
#include <Viewer/View/Rendering/RenderingView.h>
#include <Viewer/ViewModel/Environments/EnvironmentsViewModel.h>
#include <Viewer/ViewModel/Materials/MaterialsViewModel.h>
#include <Viewer/ViewModel/Objects/ObjectsViewModel.h>
#include <Viewer/ViewModel/Rendering/RenderingViewModel.h>
#include <Viewer/ViewModel/ViewerViewModel.h>

#include <ViewerLibrary/View/Resources.h>
#include <ViewerLibrary/View/Scene/Elements/SceneInfoOverlay.h>

#include <Libraries/View/Exceptions/ErrorHandler.h>
#include <Libraries/View/Helpers/StyleSheets.h>
#include <Libraries/View/Helpers/WindowHelpers.h>
#include <Libraries/View/Layout/LayoutView.h>
#include <Libraries/View/Resources.h>
#include <Libraries/View/Widgets/ScrollBox.h>

#include <QFrame>
#include <QGridLayout>
#include <QStringList>

#include <boost/filesystem/path.hpp>

// Q_INIT_RESOURCE names a function of the global namespace.
static void initViewerMainViewResources()
{
    Q_INIT_RESOURCE(ViewerMainViewResources);
}

namespace Vistrel::Viewer::View {

using Libraries::View::Layout::LayoutView;
using Libraries::View::Layout::SideViewPosition;
using Libraries::View::Widgets::ScrollBox;

namespace {

constexpr int menuButtonSpacing = 4;
// Applied both to the left side views and to the rendering view, so the two side by side ask for
// at least 800 pixels.
constexpr int minimumPaneWidth = 400;

/// The trees of the widget library and of the viewer that the pages' style
/// sheets and pictures come from; static libraries would drop them.
void registerViewerResources()
{
    // The static local runs the lambda on the first call only, so further main views in the same
    // process do not register the trees again.
    static const bool registered = [] {
        Libraries::View::registerResources();
        Libraries::ViewerLibrary::View::registerResources();
        Lists::registerListsResources();
        Environments::registerEnvironmentsResources();
        Rendering::registerRenderingResources();
        initViewerMainViewResources();
        return true;
    }();
    (void)registered;
}

} // namespace

// buildViews() must run before buildLayout(), which puts the finished pages into the layout view.
ViewerMainView::ViewerMainView()
    : m_viewModel(std::make_unique<ViewModel::ViewerViewModel>())
{
    buildViews();
    buildLayout();
    m_layoutView->restoreSettings();

    // Qt delivers drag and drop events only to widgets that accept drops.
    setAcceptDrops(true);
    // Paths that begin with ":/" resolve only in registered resource trees, so this has to precede
    // the loading of the style sheet.
    registerViewerResources();
    Libraries::View::Helpers::applyStyleSheetFile(
        this, QStringLiteral(":/Viewer/Main/ViewerMainView.qss"));

    connect(m_viewModel.get(), &ViewModel::ViewerViewModel::errorOccurred, this,
        &ViewerMainView::onErrorOccurred);
    connect(m_viewModel.get(), &ViewModel::ViewerViewModel::infoLabelChanged, this,
        &ViewerMainView::onInfoLabelChanged);
    connect(m_layoutView, &LayoutView::menuButtonClicked, this,
        &ViewerMainView::onLayoutMenuButtonClicked);
    // Connected after the settings were restored above, so side bar signals from that restore do
    // not arrive here. initialize() therefore sets the frame's property itself.
    connect(
        m_layoutView, &LayoutView::sideBarExpanded, this, &ViewerMainView::onLayoutSideBarExpanded);
}

ViewerMainView::~ViewerMainView()
{
    // Members go before the Qt children: end the threads, then the pages
    // that use the view-models, and only then the view-models.
    close();
    // Deleting a child by hand also removes it from its parent, so the base class destructor does
    // not delete it a second time.
    delete m_layoutView;
    m_viewModel.reset();
}

// The pages receive plain pointers to view-models that m_viewModel hands out, which is why the
// destructor has to delete the pages first. The rendering view-model goes to all four pages, and
// the materials view-model also goes to the rendering page.
void ViewerMainView::buildViews()
{
    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    m_gridLayout->setHorizontalSpacing(0);
    m_gridLayout->setRowStretch(0, 1);
    m_gridLayout->setColumnStretch(0, 1);

    ViewModel::Rendering::RenderingViewModel* rendering
        = m_viewModel->getRenderingViewModel().get();
    m_materialsView
        = new Materials::MaterialsView(m_viewModel->getMaterialsViewModel().get(), rendering);
    m_objectsView = new Objects::ObjectsView(m_viewModel->getObjectsViewModel().get(), rendering);
    m_environmentsView = new Environments::EnvironmentsView(
        m_viewModel->getEnvironmentsViewModel().get(), rendering);
    m_renderingView
        = new Rendering::RenderingView(rendering, m_viewModel->getMaterialsViewModel().get());
}

void ViewerMainView::buildLayout()
{
    m_renderingFrame = new QFrame;
    // A dynamic property that style sheet rules can use to pick out this frame, like the
    // "sidebars" property set later.
    m_renderingFrame->setProperty("style", QStringLiteral("RenderingView"));
    m_infoOverlay = new Libraries::ViewerLibrary::View::Scene::Elements::SceneInfoOverlay;
    auto* frameLayout = new QGridLayout(m_renderingFrame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->setSpacing(0);
    frameLayout->addWidget(m_renderingView, 0, 0);
    // Shares cell (0, 0) with the rendering view, so the overlay lies on top of the picture in the
    // lower right corner instead of taking space from it. It is added second because Qt stacks
    // later siblings above earlier ones.
    frameLayout->addWidget(m_infoOverlay, 0, 0, Qt::AlignBottom | Qt::AlignRight);

    m_layoutView = new LayoutView(
        this, m_renderingFrame, QStringLiteral("Rendering"), QStringLiteral("Materials"));
    m_layoutView->addMenuButton(SideViewPosition::Left, menuButtonSpacing, tr("Show Viewer menu"));
    // Each page is passed with a translated text and a fixed literal. The literal stays the same
    // in every language, so code that compares it must not use the tr() text.
    m_layoutView->addSideView(new ScrollBox<Materials::MaterialsView>(m_materialsView),
        tr("Materials"), QStringLiteral("Materials"), SideViewPosition::Left);
    m_layoutView->addSideView(new ScrollBox<Objects::ObjectsView>(m_objectsView), tr("Objects"),
        QStringLiteral("Objects"), SideViewPosition::Left);
    m_layoutView->addSideView(new ScrollBox<Environments::EnvironmentsView>(m_environmentsView),
        tr("Environments"), QStringLiteral("Environments"), SideViewPosition::Left);

    m_gridLayout->addWidget(m_layoutView, 0, 0);
    m_layoutView->setSideViewMinimumWidth(SideViewPosition::Left, minimumPaneWidth);
    m_renderingView->setMinimumWidth(minimumPaneWidth);
}

// Restores the layout and prepares the pages before the view-model starts its own work. An
// exception from the view-model still reaches the caller, but only after the frame's property has
// been brought up to date.
void ViewerMainView::initialize()
{
    m_layoutView->restoreSettings();
    m_materialsView->applyInitialPath();
    m_renderingView->initialize();
    // The side bars still follow the restored layout when a step fails.
    try {
        m_viewModel->initialize();
    } catch (...) {
        updateSideBarsProperty();
        throw;
    }
    updateSideBarsProperty();
}

void ViewerMainView::openFile(const std::filesystem::path& path)
{
    // Both path classes use the same native character type on a given platform, so going through
    // native() hands the name over without an encoding conversion.
    m_viewModel->getRenderingViewModel()->openFile(boost::filesystem::path(path.native()));
}

void ViewerMainView::close()
{
    if (m_closed)
        return;
    // Set before the work starts, so a call that arrives during or after the shutdown returns at
    // once, even if a step below throws.
    m_closed = true;
    // The layout view must still exist here, which holds because the destructor calls close()
    // before it deletes the view.
    m_layoutView->saveSettings();
    m_viewModel->close();
    m_renderingView->releaseGLResources();
}

void ViewerMainView::onLayoutMenuButtonClicked(SideViewPosition position, QRect menuButtonRect)
{
    // A click on a menu button at the right side is ignored.
    if (position == SideViewPosition::Left)
        emit mainMenuButtonClicked(menuButtonRect);
}

// Both arguments are ignored, because updateSideBarsProperty() asks the layout for the state of
// both sides anyway.
void ViewerMainView::onLayoutSideBarExpanded(SideViewPosition, bool)
{
    updateSideBarsProperty();
}

void ViewerMainView::updateSideBarsProperty()
{
    QStringList sides;
    if (m_layoutView->isSideBarExpanded(SideViewPosition::Left))
        sides << QStringLiteral("left");
    if (m_layoutView->isSideBarExpanded(SideViewPosition::Right))
        sides << QStringLiteral("right");
    // Holds the expanded sides separated by a space: "left right" when both are open, "right" when
    // only that one is, and an empty text when neither is.
    m_renderingFrame->setProperty("sidebars", sides.join(QLatin1Char(' ')));
    // Property selectors are matched when a sheet is applied, not when a
    // property changes.
    Libraries::View::Helpers::refreshStyleSheet(m_renderingFrame);
    Libraries::View::Helpers::repolish(m_renderingFrame);
}

void ViewerMainView::onErrorOccurred(Libraries::Control::Messages::ErrorMessagePtr errorMessage)
{
    Libraries::View::Helpers::alertMainWindow(true);
    Libraries::View::Exceptions::ErrorHandler::showError(this, errorMessage);
}

void ViewerMainView::onInfoLabelChanged(QString text)
{
    // The text is replaced before the overlay is shown, so it never reappears with its former
    // content. An empty text hides it.
    m_infoOverlay->setText(text);
    if (text.isEmpty())
        m_infoOverlay->hide();
    else
        m_infoOverlay->show();
}

} // namespace Vistrel::Viewer::View
