/*
 * Gives the metadata, file info, material, preset and related node classes their type keys, one
 * macro line per class. Each text is the class name without its "Lumf" prefix and "Node" suffix.
 */
#include <lumf/node/MaterialNodes.h>

#include "TypeKeys.h"

namespace lumf {

LUMF_DEFINE_NODE_TYPE_KEY(LumfMetaDataNode, "MetaData")
LUMF_DEFINE_NODE_TYPE_KEY(LumfFileInfoNode, "FileInfo")
LUMF_DEFINE_NODE_TYPE_KEY(LumfProcessingInfoNode, "ProcessingInfo")
LUMF_DEFINE_NODE_TYPE_KEY(LumfRepresentationInfoNode, "RepresentationInfo")
LUMF_DEFINE_NODE_TYPE_KEY(LumfMaterialNode, "Material")
LUMF_DEFINE_ELEMENT_TYPE_KEY(LumfMiravelToolNode, "MiravelTool")
LUMF_DEFINE_NODE_TYPE_KEY(LumfMiravelEditNode, "MiravelEdit")
LUMF_DEFINE_NODE_TYPE_KEY(LumfPresetNode, "Preset")
LUMF_DEFINE_NODE_TYPE_KEY(LumfPreviewImageParametersNode, "PreviewImageParameters")

} // namespace lumf
