#include <lumf/node/LumfBaseNode.h>

#include <lumf/LumfFile.h>

namespace lumf {

namespace {

bool isSeparator(char c)
{
    return c == '/' || c == '\\';
}

} // namespace

std::string LumfBaseNode::getPath() const
{
    return m_file ? m_file->getNodePath(this) : std::string();
}

LumfBaseNode* LumfBaseNode::resolvePath(LumfBaseNode* node, const std::string& path)
{
    std::size_t position = 0;
    while (node) {
        if (position == path.size())
            return node;
        while (position < path.size() && isSeparator(path[position]))
            ++position;
        if (position == path.size())
            return nullptr;
        std::size_t end = position;
        while (end < path.size() && !isSeparator(path[end]))
            ++end;
        const std::string component = path.substr(position, end - position);
        if (component == "..")
            node = node->getParent();
        else if (component != ".")
            node = node->getChild(component);
        if (!node || end == path.size())
            return node;
        position = end + 1;
    }
    return nullptr;
}

} // namespace lumf
