#include <lumf/node/MaterialStructure.h>

namespace lumf {

void removeUnreferencedResources(LumfMaterialNode&, bool)
{
}

} // namespace lumf
