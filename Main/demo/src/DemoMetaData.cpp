/*
 * Holds the demo material's metadata in two constant tables and stores them in the material file.
 * Items name their group by its node string, and writeDemoMetaData creates one node per group and
 * writes the matching items into it. The accessors hand out the same tables for the definitions
 * file.
 */
#include "DemoMetaData.h"

#include <lumf/node/CollectionNodes.h>
#include <lumf/node/MaterialNodes.h>

#include <hdf5.h>

#include <cstdint>
#include <string_view>

namespace Vistrel::Demo {

namespace {

// An item whose node is not listed here is not stored.
const DemoMetaDataGroup groups[] = {
    { "Material", "Material" },
    { "Processing", "Processing" },
};

// The values describe the material DemoMaterial.cpp writes: its name and
// size, and the GGX lobe with Schlick's Fresnel term of a dielectric.
const DemoMetaDataItem items[] = {
    { "Material", "MaterialName", "Name", std::wstring(L"Demo Checker"), true },
    { "Material", "MaterialWidth", "Width (mm)", 40.0f, true },
    { "Material", "MaterialHeight", "Height (mm)", 40.0f, true },
    { "Processing", "ProcessingBrdfModel", "BRDF model", std::wstring(L"GGX"), false },
    { "Processing", "ProcessingFresnel", "Fresnel", true, true },
    { "Processing", "ProcessingFresnelModel", "Fresnel model", std::wstring(L"Schlick"), false },
    { "Processing", "ProcessingMetallic", "Metallic", false, true },
};

bool writeValue(lumf::LumfBaseNode& node, const DemoMetaDataItem& item)
{
    // The extent of a one-element array; the write calls take its address.
    const std::uint64_t one = 1;
    if (const auto* text = std::get_if<std::wstring>(&item.value))
        return node.writeStringData(item.property, *text);
    if (const auto* number = std::get_if<float>(&item.value))
        return node.writeData(item.property, number, H5T_NATIVE_FLOAT, sizeof(float), 1, &one);
    // Only bool is left at this point, so std::get cannot throw for a held value.
    const std::uint8_t flag = std::get<bool>(item.value) ? 1 : 0;
    return node.writeBooleanData(item.property, &flag, 1, &one);
}

} // namespace

std::span<const DemoMetaDataGroup> demoMetaDataGroups()
{
    return groups;
}

// The span views a static table, so it stays valid after the call.
std::span<const DemoMetaDataItem> demoMetaDataItems()
{
    return items;
}

// Stops at the first refusal, so nodes and values written before it may already be in the file.
bool writeDemoMetaData(lumf::LumfMaterialNode& material)
{
    lumf::LumfBaseNode* collection = material.createChild("com.orvane.MetaData",
        lumf::LumfMaterialNode::MetaDataCollectionNode::staticTypeKey(), true);
    if (!collection)
        return false;
    for (const DemoMetaDataGroup& group : groups) {
        lumf::LumfBaseNode* node
            = collection->createChild(group.node, lumf::LumfMetaDataNode::staticTypeKey(), true);
        if (!node)
            return false;
        for (const DemoMetaDataItem& item : items)
            if (item.node == std::string_view(group.node) && !writeValue(*node, item))
                return false;
    }
    return true;
}

} // namespace Vistrel::Demo
