/*
 * Feeds the property tree with metadata definitions and with the document of the material to show.
 */
#include <Viewer/ViewModel/Materials/PropertiesViewModel.h>

#include <Libraries/Materials/MetaData/LumfMetaDataDefinitions.h>

namespace Vistrel::Viewer::ViewModel::Materials {

using Libraries::Materials::Descriptor::SingleMaterialDescriptor;

PropertiesViewModel::PropertiesViewModel() = default;

PropertiesViewModel::~PropertiesViewModel() = default;

void PropertiesViewModel::loadDefinitions()
{
    const auto sets = Libraries::Materials::MetaData::LumfMetaDataDefinitions::getInstance();
    // Only the first definition set is used. If there is none, the tree keeps what it has.
    if (sets && !sets->empty())
        m_propertyTree.setMetaDataDefinitions((*sets)[0]);
}

void PropertiesViewModel::showMaterial(
    const Libraries::Materials::Descriptor::MaterialDescriptorPtr& descriptor)
{
    // A null descriptor leaves the shown document in place; clear() is what removes it.
    if (!descriptor)
        return;
    const auto single = std::dynamic_pointer_cast<SingleMaterialDescriptor>(descriptor);
    // A descriptor of another kind than a single material has no document to show here, so the
    // tree is emptied.
    m_propertyTree.setDocument(single ? single->getDocument() : nullptr);
}

void PropertiesViewModel::clear()
{
    m_propertyTree.setDocument(nullptr);
}

} // namespace Vistrel::Viewer::ViewModel::Materials
