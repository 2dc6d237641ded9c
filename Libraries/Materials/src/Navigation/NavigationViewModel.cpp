/*
 * Drives a two-level material browser: a top-level list, and a lower list with the contents of one
 * opened container. m_currentLevel is that container, or null at the top. Moves update the history
 * first and then pass through navigateTo, which asks the navigation control for a container's
 * contents. Results come back through callbacks posted to m_poster and are accepted only if they
 * belong to the current level.
 */
#include <Libraries/Materials/Navigation/NavigationViewModel.h>

#include <Libraries/Materials/Control/MonitoringControl.h>
#include <Libraries/Materials/Control/NavigationControl.h>
#include <Libraries/Materials/Control/QueuedPoster.h>
#include <Libraries/Materials/Navigation/NavigationHistory.h>

#include <miravel/utils/Paths.h>

namespace Libraries::Materials::Navigation {

using Control::NavigationRequest;
using Descriptor::MaterialDescriptor;
using Descriptor::MaterialDescriptorListPtr;
using Descriptor::MaterialDescriptorPtr;

namespace {

bool isContainer(const MaterialDescriptor& descriptor)
{
    return descriptor.getTypeCode() == MaterialDescriptor::MaterialCatalog
        || descriptor.getTypeCode() == MaterialDescriptor::MultiLayeredMaterial;
}

} // namespace

NavigationViewModel::NavigationViewModel(Control::NavigationControl* navigationControl,
    Control::MonitoringControl* monitoringControl, QObject* parent)
    : QObject(parent)
    , m_navigationControl(navigationControl)
    , m_lowerLevelMaterials(monitoringControl, false)
    , m_history(std::make_unique<NavigationHistory>(historySize))
    , m_poster(std::make_shared<Control::QueuedPoster>(this))
{
    // Qt has to know these types before it can carry them as arguments of queued signals.
    Control::registerControlMetaTypes();
    Descriptor::registerDescriptorMetaTypes();
    auto& lower = m_lowerLevelMaterials;
    connect(&lower.materialList(), &MaterialLists::MaterialList::materialCountChanged, this,
        &NavigationViewModel::materialCountChanged);
    connect(&lower.materialList(), &MaterialLists::MaterialList::selectedMaterialsChanged, this,
        &NavigationViewModel::selectedMaterialsChanged);
    connect(&lower, &MaterialLists::MonitoredMaterialList::materialsReloaded, this,
        &NavigationViewModel::materialsReloaded);
    connect(&lower, &MaterialLists::MonitoredMaterialList::materialsRemoved, this,
        &NavigationViewModel::materialsRemoved);
    connect(&lower, &MaterialLists::MonitoredMaterialList::materialsRenamed, this,
        &NavigationViewModel::onMaterialsRenamed);

    // The callback holds its own reference to the poster, so the poster outlives this object if a
    // callback still needs it. The raw this pointer is used only inside the posted work.
    m_loadedConnection = m_navigationControl->materialsLoaded().connect(
        [poster = m_poster, this](const Control::NavigationRequestPtr& request,
            const MaterialDescriptorListPtr& materials, bool continued) {
            poster->post([this, request, materials, continued] {
                onNavigationMaterialsLoadedUI(request, materials, continued);
            });
        });
    m_navigationStatusConnection = m_navigationControl->navigationStatusChanged().connect(
        [poster = m_poster, this](const Control::NavigationStatusPtr& status) {
            poster->post([this, status] { onNavigationStatusChangedUI(status); });
        });
    if (monitoringControl) {
        m_reloadStatusConnection = monitoringControl->reloadStatusChanged().connect(
            [poster = m_poster, this](const Control::ReloadStatusPtr& status) {
                poster->post([this, status] { onReloadStatusChangedUI(status); });
            });
    }
}

NavigationViewModel::~NavigationViewModel()
{
    // Closed before any member is destroyed, because posted work refers to this object and its
    // lists.
    m_poster->close();
}

// Builds a new list on each call, so the history checks its entries against the top level as it is
// now.
MaterialDescriptorListPtr NavigationViewModel::topLevelDescriptors() const
{
    auto descriptors = std::make_shared<std::vector<MaterialDescriptorPtr>>();
    for (const auto& entry : m_topLevelMaterials.getMaterials())
        descriptors->push_back(entry->getDescriptor());
    return descriptors;
}

// Reads both stacks at the time of the call, so any push or pop must come first.
void NavigationViewModel::announceOptions(bool upEnabled)
{
    emit navigationOptionsChanged(
        !m_history->backwardStack().empty(), !m_history->forwardStack().empty(), upEnabled);
}

void NavigationViewModel::navigateTo(const MaterialDescriptorPtr& level)
{
    if (level) {
        // Set before the request goes out, since loaded materials are matched against this very
        // pointer. The lower list keeps its old contents until the first batch arrives.
        m_currentLevel = level;
        announceOptions(true);
        if (isContainer(*level))
            m_navigationControl->navigate(std::make_shared<NavigationRequest>(
                NavigationRequest::OpenContainer, level, nullptr));
        return;
    }
    // Batches that were already posted when loading is cancelled are dropped on arrival, because
    // no container matches the null level set below.
    m_navigationControl->cancel();
    m_topLevelMaterials.requestMaterialSelection({}, true);
    m_lowerLevelMaterials.clear();
    m_currentLevel.reset();
    emit levelChanged(true);
    announceOptions(false);
}

void NavigationViewModel::navigateBackward()
{
    navigateTo(m_history->goBackward(m_currentLevel, topLevelDescriptors()));
}

void NavigationViewModel::navigateForward()
{
    navigateTo(m_history->goForward(m_currentLevel, topLevelDescriptors()));
}

void NavigationViewModel::navigateUp()
{
    if (!m_currentLevel)
        return;
    m_history->push(m_currentLevel);
    navigateTo(nullptr);
}

void NavigationViewModel::openMaterial(const MaterialDescriptorPtr& descriptor)
{
    if (!descriptor || !isContainer(*descriptor))
        return;
    // At the top level this pushes null, which lets a later step back return there. Opening A from
    // the top leaves [null]; going back pops it and puts A on the forward stack.
    m_history->push(m_currentLevel);
    navigateTo(descriptor);
}

void NavigationViewModel::onNavigationMaterialsLoadedUI(
    Control::NavigationRequestPtr navigationRequest, MaterialDescriptorListPtr loadedMaterials,
    bool continued)
{
    // Compares pointers, not contents, so a late result for a container that has been left is
    // discarded.
    if (!navigationRequest || !navigationRequest->container
        || navigationRequest->container != m_currentLevel)
        return;
    // Only the first batch of an opened container replaces the list. Continued batches and the
    // results of AddMaterial requests are appended.
    if (navigationRequest->type == NavigationRequest::OpenContainer && !continued) {
        m_topLevelMaterials.requestMaterialSelection({}, true);
        m_lowerLevelMaterials.clear();
        emit levelChanged(false);
    }
    m_lowerLevelMaterials.addMaterials(loadedMaterials, false, false);
}

void NavigationViewModel::onNavigationStatusChangedUI(Control::NavigationStatusPtr status)
{
    emit navigationStatusChanged(status);
}

void NavigationViewModel::onReloadStatusChangedUI(Control::ReloadStatusPtr status)
{
    emit reloadStatusChanged(status);
}

void NavigationViewModel::onMaterialAddedToCatalogUI(MaterialDescriptorPtr material)
{
    if (!m_currentLevel || !material)
        return;
    // Both origins must be files with the same path, ignoring case; a material from any other kind
    // of origin is ignored.
    const auto* container
        = dynamic_cast<const Descriptor::FileOrigin*>(m_currentLevel->getOrigin().get());
    const auto* added = dynamic_cast<const Descriptor::FileOrigin*>(material->getOrigin().get());
    if (!container || !added
        || !MIRAVEL::utils::isSamePathIgnoringCase(container->getPath(), added->getPath()))
        return;
    // The current level is the request's container, so the result passes the check on arrival and
    // joins the open list.
    auto request = std::make_shared<NavigationRequest>(
        NavigationRequest::AddMaterial, m_currentLevel, material);
    request->silent = true;
    m_navigationControl->navigate(request);
}

void NavigationViewModel::onMaterialsRenamed(
    MaterialDescriptorListPtr previousMaterials, MaterialDescriptorListPtr renamedMaterials)
{
    if (!m_currentLevel || !previousMaterials || !renamedMaterials)
        return;
    // Old and new descriptors are paired by index, so the shorter list sets the limit.
    const std::size_t count = std::min(previousMaterials->size(), renamedMaterials->size());
    for (std::size_t i = 0; i < count; ++i) {
        if (!m_currentLevel->equals((*previousMaterials)[i].get()))
            continue;
        // A null replacement leaves the level as it was; either way the search ends at the first
        // match.
        if ((*renamedMaterials)[i]) {
            m_currentLevel = (*renamedMaterials)[i];
            emit levelChanged(false);
        }
        return;
    }
}

} // namespace Libraries::Materials::Navigation
