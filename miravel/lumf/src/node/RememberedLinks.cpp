/*
 * Answers questions about the links of one group from memory: a map from link names to kinds, and
 * two lists of child groups, index 0 in name order and index 1 in creation order. Knowledge enters
 * through rememberKind, learnSmallGroup and rememberChildGroups; the find methods only read it.
 * Once all links are known, a name missing from the map is itself an answer.
 */
#include "RememberedLinks.h"

#include "GroupLinks.h"

#include <lumf/LumfFile.h>
#include <lumf/node/LumfBaseNode.h>

#include <utility>

namespace lumf {

namespace {

/// Above this many links a group is learnt name by name.
constexpr hsize_t smallGroupLinks = 32;

} // namespace

std::optional<H5O_type_t> RememberedLinks::findKind(const std::string& name) const
{
    const auto found = m_links.find(name);
    if (found != m_links.end())
        return found->second.kind;
    if (m_allLinksKnown)
        return H5O_TYPE_UNKNOWN;
    return std::nullopt;
}

// False also covers a name not asked about yet, so it does not prove that a child group exists.
bool RememberedLinks::isKnownNoChildGroup(const std::string& name) const
{
    const auto found = m_links.find(name);
    if (found != m_links.end())
        return found->second.kind != H5O_TYPE_GROUP;
    // Once the child groups are listed, every other name is no group.
    return m_allLinksKnown || m_childGroups[0] || m_childGroups[1];
}

void RememberedLinks::learnSmallGroup(const LumfBaseNode& node)
{
    if (m_smallGroupAsked || m_allLinksKnown)
        return;
    // Set before the listing, so a group that proves too large is not listed again by later calls.
    m_smallGroupAsked = true;
    std::vector<detail::LinkKind> links;
    const LumfFile* file = node.getFile();
    // The group is opened only where its header's bytes do not tell.
    std::optional<bool> known
        = detail::listStoredLinkKinds(file ? file->getFileId() : node.getGroupId(),
            node.getGroupAddress(), smallGroupLinks, links);
    // An empty optional leaves the question open and goes on to HDF5; a stored false is final.
    if (!known)
        known = detail::listLinkKindsThroughHdf5(node.getGroupId(), smallGroupLinks, links);
    if (!*known)
        return;
    std::vector<std::string> groups;
    for (detail::LinkKind& link : links) {
        // The name is copied here because the map entry below moves it out of the link.
        if (link.kind == H5O_TYPE_GROUP)
            groups.push_back(link.name);
        std::optional<ListedObject> listed;
        if (link.referenceCount > 0)
            listed = ListedObject { link.referenceCount, link.address };
        m_links.insert_or_assign(std::move(link.name), Link { link.kind, listed });
    }
    m_allLinksKnown = true;
    if (!m_childGroups[0])
        m_childGroups[0].emplace(std::move(groups));
}

const RememberedLinks::ListedObject* RememberedLinks::findListedObject(
    const std::string& name) const
{
    const auto found = m_links.find(name);
    if (found == m_links.end() || !found->second.listed)
        return nullptr;
    return &*found->second.listed;
}

const std::vector<std::string>* RememberedLinks::findChildGroups(bool creationOrder) const
{
    const auto& names = m_childGroups[creationOrder ? 1 : 0];
    if (names)
        return &*names;
    // One child group or none has only one order.
    const auto& byName = m_childGroups[0];
    if (creationOrder && byName && byName->size() < 2)
        return &*byName;
    return nullptr;
}

const std::vector<std::string>& RememberedLinks::rememberChildGroups(
    bool creationOrder, std::vector<std::string> names)
{
    // try_emplace leaves known entries alone, so a listed object found earlier is not lost.
    for (const std::string& name : names)
        m_links.try_emplace(name, Link { H5O_TYPE_GROUP, {} });
    return m_childGroups[creationOrder ? 1 : 0].emplace(std::move(names));
}

} // namespace lumf
