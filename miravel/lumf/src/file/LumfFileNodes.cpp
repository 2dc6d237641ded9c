#include <lumf/LumfFile.h>

#include <lumf/node/LumfBaseNode.h>

#include <vector>

namespace lumf {

LumfBaseNode* LumfFile::getNodeByPath(const std::string& path) const
{
    return m_root ? LumfBaseNode::resolvePath(m_root.get(), path) : nullptr;
}

LumfBaseNode* LumfFile::getNodeByPathIfOpen(const std::string& path) const
{
    return isOpen() ? getNodeByPath(path) : nullptr;
}

std::string LumfFile::getNodePath(const LumfBaseNode* node) const
{
    std::vector<const std::string*> names;
    for (; node && node != m_root.get(); node = node->getParent())
        names.push_back(&node->getName());
    std::string path;
    for (auto name = names.rbegin(); name != names.rend(); ++name)
        path += '/' + **name;
    return path;
}

} // namespace lumf
