#pragma once

#include <lumf/node/LumfRegularNode.h>
#include <lumf/node/NodeClassesFwd.h>

#include <cstdint>
#include <vector>

// Metadata, material, edit, preset and preview nodes. Like every node class
// they add no data: see LumfBaseNode for ownership and threads.

namespace lumf {

/// Metadata of a material or representation, key "com.orvane.MetaData".
class LumfMetaDataNode : public LumfRegularNode {
    LUMF_NODE_TYPE_KEY()
    static const std::string& typeName() { return staticTypeKey(); }
};

/// Key "com.orvane.FileInfo".
class LumfFileInfoNode final : public LumfMetaDataNode {
    LUMF_NODE_TYPE_KEY()
};

/// Key "com.orvane.ProcessingInfo".
class LumfProcessingInfoNode final : public LumfMetaDataNode {
    LUMF_NODE_TYPE_KEY()
};

/// Key "com.orvane.RepresentationInfo".
class LumfRepresentationInfoNode final : public LumfMetaDataNode {
    LUMF_NODE_TYPE_KEY()
};

/// One material of the file, key "com.orvane.Material": its representations,
/// resources, measurements, metadata and edit data are fixed children. The
/// accessors accept a child only of the expected class; with `create` a
/// missing one is made, replacing a child of that name and another class,
/// never on a read-only file (null there).
class LumfMaterialNode final : public LumfRegularNode {
    LUMF_NODE_TYPE_KEY()
    static const std::string& typeName() { return staticTypeKey(); }

    using RepresentationsNode = LumfEnumerationNode<LumfRepresentationNode, LumfBaseNode>;
    using MeasurementsNode = LumfEnumerationNode<LumfMeasurementNode, LumfBaseNode>;
    using MetaDataCollectionNode = LumfCollectionNode<LumfMetaDataNode, LumfBaseNode>;

    RepresentationsNode* getRepresentationsNode(bool create);
    /// Representation indices, preferred first: the stored
    /// "IndexOfPreferredRepresentation" moves to the front when it names
    /// another index than 0; without it (or negative) highest version first,
    /// equal versions in index order.
    std::vector<std::uint64_t> getRepresentationList() const;
    /// The first representation of that list whose version is from 0.1.0 up
    /// to the current version; null when none is.
    LumfRepresentationNode* getPreferredRepresentation() const;
    /// The same, from a list getRepresentationList gave for this node.
    LumfRepresentationNode* getPreferredRepresentation(
        const std::vector<std::uint64_t>& representationList) const;
    /// Stores `index`; a negative one removes the dataset.
    void setIndexOfPreferredRepresentation(std::int32_t index);

    LumfResourceCollectionNode* getResourcesNodeCreating(bool create);
    LumfResourceCollectionNode* getResourcesNode() const;
    MeasurementsNode* getMeasurementsNode() const;
    MetaDataCollectionNode* getMetaDataNode() const;
    LumfSpectrumArrayNode* getExampleReflectanceSpectra(bool create);
    LumfMiravelToolCollectionNode* getMiravelToolsNode(bool create);
    /// "miravel.edit" inside the tool collection, each level made on request.
    LumfMiravelEditNode* getMiravelEditNode(bool create);
    LumfMiravelEditNode* findMiravelEditNode() const;

    // --- edit, preset and layer queries ---
    using HemisphereLUTCollectionNode = LumfCollectionNode<LumfHemisphereLUTNode, LumfBaseNode>;
    /// The cached hemisphere tables of `node` (a material, or a representation
    /// of measured data): its child "com.orvane.HemisphereLUTCollection", else
    /// "com.orvane.HemisphereLUTs", each only as such a collection; with
    /// `create` a missing one is made as "com.orvane.HemisphereLUTs". Null
    /// otherwise and for a creation refused on a read-only file.
    static HemisphereLUTCollectionNode* getHemisphereLUTCollection(LumfBaseNode& node, bool create);
    /// True when a layered representation of a material of the same
    /// collection, this one included, has a layer that looks up one of this
    /// material's representations.
    bool isUsedAsLayer() const;
    // --- end edit, preset and layer queries ---
};

/// A tool's record in a material; element key "com.orvane.MiravelTool" only.
class LumfMiravelToolNode : public LumfRegularNode {
    LUMF_ELEMENT_TYPE_KEY()
};

/// Key "com.orvane.MiravelEdit": the edit of a material. The edit under way
/// is its regular child "EditInProgress", whose resource collection
/// "InputResources" holds what the edit works on; both made on request as the
/// material's accessors do.
class LumfMiravelEditNode final : public LumfMiravelToolNode {
    LUMF_NODE_TYPE_KEY()
    LumfRegularNode* getEditInProgressNode(bool create);
    LumfResourceCollectionNode* getEditInputResources(bool create);

    // --- edit, preset and layer queries ---
    using InputSemanticsNode = LumfCollectionNode<LumfRepresentationNode, LumfBaseNode>;
    /// The representations that give the input resources their meaning:
    /// "InputSemantics" of the edit in progress, each level made on request.
    InputSemanticsNode* getEditInputSemantics(bool create);
    // --- end edit, preset and layer queries ---
};

/// Key "com.orvane.Preset".
class LumfPresetNode final : public LumfRegularNode {
    LUMF_NODE_TYPE_KEY()
};

/// Key "com.orvane.PreviewImageParameters".
class LumfPreviewImageParametersNode final : public LumfRegularNode {
    LUMF_NODE_TYPE_KEY()
    static const std::string& staticTypeName() { return staticTypeKey(); }
};

} // namespace lumf
