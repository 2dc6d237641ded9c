#include <lumf/LumfFile.h>

#include <lumf/node/LumfBaseNode.h>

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
    // Colour specifications are looked up by path on every read, so the path
    // is built in one allocation: measured first, then filled from its end.
    std::size_t length = 0;
    for (const LumfBaseNode* level = node; level && level != m_root.get();
         level = level->getParent())
        length += 1 + level->getName().size();
    std::string path(length, '/');
    for (const LumfBaseNode* level = node; level && level != m_root.get();
         level = level->getParent()) {
        const std::string& name = level->getName();
        length -= name.size();
        name.copy(path.data() + length, name.size());
        --length;
    }
    return path;
}

} // namespace lumf
