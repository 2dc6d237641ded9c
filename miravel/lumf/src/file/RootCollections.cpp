/*
 * Looks up the fixed collections directly below the root of an open material file, and materials
 * inside one of them. Every accessor goes through one of two templates: one finds a child of the
 * root by name and checks its class, the other falls back to creating the child when the caller
 * asks for that. The const functions use the first alone, so they never request a new node.
 */
#include <lumf/LumfFile.h>

#include <lumf/node/CollectionNodes.h>
#include <lumf/node/ColorSpecNodes.h>
#include <lumf/node/MaterialNodes.h>
#include <lumf/node/MeasurementNodes.h>
#include <lumf/node/ResourceNodes.h>

namespace lumf {

namespace {

const char* const colorSpecsName = "com.orvane.ColorSpecs";
const char* const deviceSpecsName = "com.orvane.DeviceSpecs";
const char* const materialsName = "com.orvane.Materials";
const char* const resourcesName = "com.orvane.Resources";

// A closed file gives null before its root is touched, and the cast turns a child of another class
// into null as well, so a caller cannot tell these cases apart.
template <class Node> Node* findRootChild(const LumfFile& file, const char* name)
{
    return file.isOpen() ? dynamic_cast<Node*>(file.getRootNode()->getChild(name)) : nullptr;
}

template <class Node> Node* getRootChild(const LumfFile& file, const char* name, bool create)
{
    Node* found = findRootChild<Node>(file, name);
    if (found || !create || !file.isOpen())
        return found;
    // Also reached when the name is taken by a child of another class, since the lookup gave null
    // for it.
    return dynamic_cast<Node*>(file.getRootNode()->createChild(name, Node::staticTypeKey(), true));
}

} // namespace

LumfFile::ColorSpecsNode* LumfFile::getColorSpecsNode(bool create)
{
    return getRootChild<ColorSpecsNode>(*this, colorSpecsName, create);
}

LumfFile::ColorSpecsNode* LumfFile::findColorSpecsNode() const
{
    return findRootChild<ColorSpecsNode>(*this, colorSpecsName);
}

LumfFile::DeviceSpecsNode* LumfFile::findDeviceSpecsNode() const
{
    return findRootChild<DeviceSpecsNode>(*this, deviceSpecsName);
}

LumfFile::MaterialsNode* LumfFile::getMaterialsNode(bool create)
{
    return getRootChild<MaterialsNode>(*this, materialsName, create);
}

LumfFile::MaterialsNode* LumfFile::findMaterialsNode() const
{
    return findRootChild<MaterialsNode>(*this, materialsName);
}

LumfResourceCollectionNode* LumfFile::getResourcesNode(bool create)
{
    return getRootChild<LumfResourceCollectionNode>(*this, resourcesName, create);
}

LumfResourceCollectionNode* LumfFile::findResourcesNode() const
{
    return findRootChild<LumfResourceCollectionNode>(*this, resourcesName);
}

std::size_t LumfFile::getNumMaterials() const
{
    const MaterialsNode* materials = findMaterialsNode();
    // A file without the collection counts as having no materials.
    return materials ? std::size_t(materials->getNumChildren()) : 0;
}

LumfMaterialNode* LumfFile::getMaterial(const std::string& name) const
{
    const MaterialsNode* materials = findMaterialsNode();
    return materials ? dynamic_cast<LumfMaterialNode*>(materials->getChild(name)) : nullptr;
}

LumfMaterialNode* LumfFile::getMaterial(std::size_t index, bool creationOrder) const
{
    const MaterialsNode* materials = findMaterialsNode();
    // A child that is no material node gives null, although getNumMaterials() counts it.
    return materials
        ? dynamic_cast<LumfMaterialNode*>(materials->getChildByIndex(index, creationOrder))
        : nullptr;
}

} // namespace lumf
