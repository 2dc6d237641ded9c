#pragma once

#include <lumf/ColorEncodingVariant.h>

namespace lumf {

class LumfBaseNode;
class LumfResourceOperatorNode;

/// The chunks operator of a chunked representation: the child "Chunks" of
/// its resource-operator collection, else "com.orvane.ChunkedData", each only
/// when it is a resource operator; null otherwise.
LumfResourceOperatorNode* getChunksOperator(const LumfBaseNode& node);

/// The variant a non-empty "Variant" dataset names (unset when it is empty);
/// without one "SqrtY" when the representation info's "RColorSpec" is "YUVg"
/// in any case of letters; otherwise unset.
ColorEncodingVariant getColorEncodingVariant(const LumfBaseNode& node);

} // namespace lumf
