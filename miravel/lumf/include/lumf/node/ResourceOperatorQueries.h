#pragma once

#include <lumf/node/NodeClassesFwd.h>

// What a resource operator stands for in its representation: the role
// (resource semantic) it fills, whether it varies over the surface, and the
// colour specification of its data. Read from the file on each call; node
// arguments are borrowed, results borrowed and null when absent.

namespace lumf {

/// The semantic (0 to 36) of the slot that the outermost operator enclosing
/// `op` fills in its representation's resource operators; 37 outside a
/// resource-operator collection or when no slot matches.
int getResourceSemantic(const LumfResourceOperatorNode& op);

/// True when the operator has more than one pixel and a physical size whose
/// area is not 0 and whose sides are not negative.
bool isSpatiallyVaryingOperator(const LumfResourceOperatorNode& op);

/// The colour specification that applies to the operator's data: the one a
/// located resource or its resource ancestors link to, else the default of
/// the top representation's info.
LumfColorSpecNode* resolveFirstResourceLocation(const LumfBaseNode& op);

} // namespace lumf
