#include <lumf/node/LumfBaseNode.h>

namespace lumf {

LumfBaseNode* LumfBaseNode::replaceWithNewType(const std::string& typeKey)
{
    LumfBaseNode* parent = getParent();
    if (!parent)
        return nullptr;
    // Overwriting deletes this node, and its name with it.
    const std::string name = getName();
    return parent->createChild(name, typeKey, true);
}

} // namespace lumf
