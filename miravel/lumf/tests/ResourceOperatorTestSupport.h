/*
 * Builds small files for tests of resource operators: an open file in a scratch folder, one
 * material in it, and nodes hung below that material. A test usually adds images, then a
 * representation, takes its operators collection from operatorsOf and passes that as the parent to
 * the operator builders. Since those take a parent node, operators can also go below the operands
 * of another one. The free functions write datasets onto an existing node, two of them through
 * HDF5 directly for contents a test has to shape exactly.
 */
#pragma once

#include "MaterialTestSupport.h"

#include <lumf/node/CollectionNodes.h>
#include <lumf/node/MaterialNodes.h>
#include <lumf/node/RepresentationQueries.h>
#include <lumf/node/ResourceNodes.h>
#include <lumf/node/ResourceOperatorNodes.h>

#include <hdf5.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace lumf::test {

using OperatorCollection = LumfCollectionNode<LumfResourceOperatorNode, LumfBaseNode>;
using OperandEnumeration = LumfEnumerationNode<LumfResourceOperatorNode, LumfBaseNode>;
using NestedLocationEnumeration = LumfEnumerationNode<LumfRegularNode, LumfRegularNode>;

/// A writable file with one material and its resource collection, kept open
/// for one test, and builders of resources and operators inside it.
struct OperatorFile {
    // Members are initialised in this order and destroyed in reverse. The folder must come before
    // the file made in it, and the file before the two pointers taken from its tree.
    MIRAVEL::utils::test::ScratchFolder scratch;
    LumfFile file { (scratch / "o.lumf").string(), false, false, false };
    LumfMaterialNode* material = addMaterial(file, "m");
    LumfResourceCollectionNode* resources = material->getResourcesNodeCreating(true);

    /// A data node of the material's resources holding an unwritten "Data"
    /// of height × width RGB pixels, laid out "V", "U", "R,G,B".
    LumfDataNode* addImage(const std::string& name, std::uint64_t width, std::uint64_t height)
    {
        auto* data = dynamic_cast<LumfDataNode*>(
            resources->createChild(name, LumfDataNode::staticTypeKey(), false));
        // Rows come first, so an image of width 16 and height 8 has the shape 8, 16, 3, and
        // "Layout" names the axes in the same order.
        const std::uint64_t shape[] = { height, width, 3 };
        data->writeData("Data", nullptr, H5T_NATIVE_FLOAT, sizeof(float), 3, shape);
        data->writeWStringListData("Layout", { L"V", L"U", L"R,G,B" });
        return data;
    }

    LumfRepresentationNode* addRepresentation(const std::string& typeKey)
    {
        // The qualified name is needed: inside the struct the bare name finds this method, which
        // hides the namespace function of three arguments.
        return lumf::test::addRepresentation(*material, typeKey, std::nullopt);
    }

    static OperatorCollection& operatorsOf(LumfBaseNode& representation)
    {
        return *getResourceCollection(representation, true);
    }

    static LumfResourceLookupOperatorNode* addLookup(
        LumfBaseNode& parent, const std::string& name, const std::vector<std::string>& locations)
    {
        auto* lookup = dynamic_cast<LumfResourceLookupOperatorNode*>(
            parent.createChild(name, LumfResourceLookupOperatorNode::staticTypeKey(), false));
        // Without locations the dataset is left out, not written empty, so a test can then add
        // "Sources" or an empty list itself.
        if (lookup && !locations.empty())
            lookup->writeStringListData("ResourceLocations", locations);
        return lookup;
    }

    /// An arithmetic operator with operation `operation` (none when empty).
    static LumfArithmeticResourceOperatorNode* addArithmetic(
        LumfBaseNode& parent, const std::string& name, const std::wstring& operation)
    {
        auto* arithmetic = dynamic_cast<LumfArithmeticResourceOperatorNode*>(
            parent.createChild(name, LumfArithmeticResourceOperatorNode::staticTypeKey(), false));
        if (arithmetic && !operation.empty())
            arithmetic->writeStringData("Operation", operation);
        return arithmetic;
    }

    /// The enumeration "Operands" of an arithmetic operator, made when missing.
    static LumfBaseNode& operandsOf(LumfBaseNode& arithmetic)
    {
        // Reusing the enumeration puts the operands of later calls beside the earlier ones.
        if (LumfBaseNode* existing = arithmetic.getChild("Operands"))
            return *existing;
        return *arithmetic.createChild("Operands", OperandEnumeration::staticTypeKey(), false);
    }

    /// The representation info "com.orvane.MetaData" of `representation`.
    static LumfRepresentationInfoNode* addInfo(LumfBaseNode& representation)
    {
        return dynamic_cast<LumfRepresentationInfoNode*>(representation.createChild(
            "com.orvane.MetaData", LumfRepresentationInfoNode::staticTypeKey(), false));
    }
};

inline void writeFloat(LumfBaseNode& node, const std::string& name, float value)
{
    // An array of one extent: the value is stored with rank 1 and a single entry, not as a scalar.
    const std::uint64_t one = 1;
    node.writeData(name, &value, H5T_NATIVE_FLOAT, sizeof(float), 1, &one);
}

inline void writeInt(LumfBaseNode& node, const std::string& name, std::int32_t value)
{
    const std::uint64_t one = 1;
    node.writeData(name, &value, H5T_NATIVE_INT32, sizeof(value), 1, &one);
}

/// A one-dimensional variable-length string dataset without entries, which
/// the node writers never leave behind.
inline void writeEmptyStringList(LumfBaseNode& node, const std::string& name)
{
    // The predefined string type cannot be modified, so a copy is given the variable length.
    const hid_t type = H5Tcopy(H5T_C_S1);
    H5Tset_size(type, H5T_VARIABLE);
    // Rank 1 with extent 0; the null maximum passed next fixes the dataset at that size.
    const hsize_t none = 0;
    const hid_t space = H5Screate_simple(1, &none, nullptr);
    const hid_t dataset = H5Dcreate2(
        node.getGroupId(), name.c_str(), type, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
    H5Dclose(dataset);
    H5Sclose(space);
    H5Tclose(type);
}

/// The table "ChannelChunkPairs" with 32-bit columns named `channelName` and
/// "Chunk".
inline void writeChannelChunkPairs(LumfBaseNode& node,
    const std::vector<std::pair<std::int32_t, std::int32_t>>& rows,
    const char* channelName = "Channel")
{
    // Two packed 32-bit columns, at offsets 0 and 4 of an 8-byte row.
    const hid_t type = H5Tcreate(H5T_COMPOUND, 2 * sizeof(std::int32_t));
    H5Tinsert(type, channelName, 0, H5T_NATIVE_INT32);
    H5Tinsert(type, "Chunk", sizeof(std::int32_t), H5T_NATIVE_INT32);
    const hsize_t count = rows.size();
    const hid_t space = H5Screate_simple(1, &count, nullptr);
    const hid_t dataset = H5Dcreate2(
        node.getGroupId(), "ChannelChunkPairs", type, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
    // Flattened to match that row layout: rows {0, 1} and {1, 0} become 0, 1, 1, 0.
    std::vector<std::int32_t> values;
    for (const auto& [channel, chunk] : rows) {
        values.push_back(channel);
        values.push_back(chunk);
    }
    H5Dwrite(dataset, type, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data());
    H5Dclose(dataset);
    H5Sclose(space);
    H5Tclose(type);
}

} // namespace lumf::test
