/*
 * Tracks the current material folder and fills the material list with what the control finds
 * there. Setting a path or going up stores the new folder, announces it and requests a listing,
 * whose batches return through the relay to onMaterialsLoadedUI(). The properties view-model is
 * owned here as well, and initialize() loads its definitions.
 */
#include <Viewer/ViewModel/Materials/MaterialsViewModel.h>

#include <Libraries/Materials/MaterialLists/MaterialList.h>
#include <Viewer/Control/Materials/MaterialsControl.h>
#include <Viewer/ViewModel/ListRelay.h>
#include <Viewer/ViewModel/Materials/PropertiesViewModel.h>

namespace Vistrel::Viewer::ViewModel::Materials {

using Libraries::Materials::Descriptor::MaterialDescriptorListPtr;
using Vistrel::Viewer::Control::Data::LoadStatusPtr;

namespace {

// A parent that is itself (the root) gives no way up.
bool hasParentFolder(const std::filesystem::path& path)
{
    // For "/data" the parent is "/", so there is a way up. For "/" the parent is "/" again, and
    // for an empty path it is empty, so both give false.
    const std::filesystem::path parent = path.parent_path();
    return !parent.empty() && parent.is_absolute() && parent != path;
}

} // namespace

MaterialsViewModel::MaterialsViewModel(Control::Materials::MaterialsControl* control)
    : m_control(control)
    , m_materialList(std::make_shared<Libraries::Materials::MaterialLists::MaterialList>())
    , m_propertiesViewModel(std::make_shared<PropertiesViewModel>())
{
    Libraries::Materials::Descriptor::registerDescriptorMetaTypes();
    Control::Data::registerLoadStatusMetaType();
    // The slot is named by text, so it must be renamed here together with its declaration.
    m_relay = Relay::connect(this, "onMaterialsLoadedUI",
        "Libraries::Materials::Descriptor::MaterialDescriptorListPtr", m_control->materialsLoaded(),
        m_control->loadStatusChanged());
}

MaterialsViewModel::~MaterialsViewModel()
{
    m_relay->close();
}

void MaterialsViewModel::initialize()
{
    m_propertiesViewModel->loadDefinitions();
}

void MaterialsViewModel::setCurrentPath(const std::filesystem::path& path)
{
    // A relative path is resolved against the working directory of the process.
    std::filesystem::path absolute = std::filesystem::absolute(path);
    // Drops a trailing separator, so "/data/mats/" becomes "/data/mats" and compares equal to the
    // same folder written without it. A bare root has no relative part and stays as it is.
    if (!absolute.has_filename() && absolute.has_relative_path())
        absolute = absolute.parent_path();
    // Setting the same folder again does not reload it. refresh() is the way to do that.
    if (absolute == m_currentPath)
        return;
    m_currentPath = absolute;
    listCurrentPath();
}

void MaterialsViewModel::navigateUp()
{
    if (!hasParentFolder(m_currentPath))
        return;
    m_currentPath = m_currentPath.parent_path();
    listCurrentPath();
}

void MaterialsViewModel::refresh()
{
    // The folder is unchanged, so no path or navigation signal is sent.
    m_control->loadMaterials(m_currentPath);
}

void MaterialsViewModel::abort()
{
    m_control->abort();
}

void MaterialsViewModel::selectMaterials(const MaterialDescriptorListPtr& descriptors)
{
    if (!descriptors)
        return;
    std::vector<int> indexes;
    const auto& entries = m_materialList->getMaterials();
    for (const auto& descriptor : *descriptors) {
        // Takes the first equal entry for each descriptor: with the list A, B, A and the wanted B,
        // A, the indexes are 1 and 0. Null descriptors and those without a match are skipped.
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const auto& entryDescriptor = entries[i]->getDescriptor();
            if (descriptor && entryDescriptor && descriptor->equals(entryDescriptor.get())) {
                indexes.push_back(static_cast<int>(i));
                break;
            }
        }
    }
    // Also called with no indexes when nothing matched.
    m_materialList->requestMaterialSelection(indexes, true);
}

void MaterialsViewModel::onMaterialsLoadedUI(
    MaterialDescriptorListPtr loadedMaterials, bool continued)
{
    // A batch that does not continue the former one begins a new listing, so the old entries go
    // first.
    if (!continued)
        m_materialList->clear();
    m_materialList->addMaterials(loadedMaterials, true, false);
}

void MaterialsViewModel::onLoadStatusChangedUI(LoadStatusPtr loadStatus)
{
    emit loadStatusChanged(loadStatus);
}

void MaterialsViewModel::listCurrentPath()
{
    // Listeners learn the new folder and whether they can go up before the loading is requested.
    emit currentPathChanged(m_currentPath);
    updateNavigationOptions();
    m_control->loadMaterials(m_currentPath);
}

void MaterialsViewModel::updateNavigationOptions()
{
    emit navigationOptionsChanged(hasParentFolder(m_currentPath));
}

} // namespace Vistrel::Viewer::ViewModel::Materials
