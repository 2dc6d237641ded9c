/*
 * Ties the regular node class to the key text "Regular".
 */
#include <lumf/node/LumfRegularNode.h>

#include "TypeKeys.h"

namespace lumf {

LUMF_DEFINE_NODE_TYPE_KEY(LumfRegularNode, "Regular")

} // namespace lumf
