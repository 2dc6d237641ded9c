#pragma once

#include <lumf/node/LumfRegularNode.h>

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

/// One material of the file, key "com.orvane.Material".
class LumfMaterialNode final : public LumfRegularNode {
    LUMF_NODE_TYPE_KEY()
    static const std::string& typeName() { return staticTypeKey(); }
};

/// A tool's record in a material; element key "com.orvane.MiravelTool" only.
class LumfMiravelToolNode : public LumfRegularNode {
    LUMF_ELEMENT_TYPE_KEY()
};

/// Key "com.orvane.MiravelEdit".
class LumfMiravelEditNode final : public LumfMiravelToolNode {
    LUMF_NODE_TYPE_KEY()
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
