#include <lumf/node/LumfBaseNode.h>

#include <lumf/LumfFile.h>

#include "DatasetAccess.h"
#include "GroupLinks.h"
#include "NodeChildren.h"
#include "NodePlace.h"

#include <optional>

namespace lumf {

namespace {

struct DatasetLinks {
    std::vector<std::string>* names = nullptr;
    std::size_t count = 0;
};

/// True when what `node`'s group links to under `name` is remembered: in a
/// read-only file, for one link name (a path leads through other groups).
bool remembersLink(const LumfBaseNode& node, const std::string& name)
{
    return node.isFileReadOnly() && name.find('/') == std::string::npos && name != ".";
}

/// The kind of object behind the hard link `name` of `node`'s group; a
/// read-only file asks HDF5 once per name.
H5O_type_t linkTarget(const LumfBaseNode& node, RememberedLinks& links, const std::string& name)
{
    if (!remembersLink(node, name))
        return detail::hardLinkTarget(node.getGroupId(), detail::placeOf(node), name);
    links.learnSmallGroup(node);
    if (const std::optional<H5O_type_t> known = links.findKind(name))
        return *known;
    const H5O_type_t kind = detail::hardLinkTarget(node.getGroupId(), detail::placeOf(node), name);
    links.rememberKind(name, kind);
    return kind;
}

/// Counts (and names) the datasets of `node`'s group. Only hard links are
/// content of the group: a soft or external link would let a crafted file
/// reach elsewhere.
void visitDatasets(const LumfBaseNode& node, bool creationOrder, DatasetLinks& links)
{
    const hid_t group = node.getGroupId();
    const hdf5::ObjectPlace place = detail::placeOf(node);
    const H5_index_t index = hdf5::chooseLinkIndex(group, creationOrder);
    for (const detail::HardLink& link : detail::hardLinksOf(group, place, index)) {
        H5O_info_t object {};
        switch (detail::queryLinkedObject(
            group, link.name.c_str(), link.address, object, hdf5::safeLinkAccess())) {
        case detail::LinkedObjectQuery::answered:
            break;
        case detail::LinkedObjectQuery::failed:
            detail::refuseDamagedLinkedObject(group, place, link);
            hdf5::checkCall(-1, "H5Literate", place);
            break;
        case detail::LinkedObjectQuery::nameLeadsElsewhere:
            throw detail::linkNameLeadsElsewhere(place, link.name);
        }
        if (object.type != H5O_TYPE_DATASET)
            continue;
        ++links.count;
        if (links.names)
            links.names->push_back(link.name);
    }
}

} // namespace

bool LumfBaseNode::hasDataset(const std::string& name) const
{
    return linkTarget(*this, m_children->rememberedLinks(), name) == H5O_TYPE_DATASET;
}

bool LumfBaseNode::hasChildGroup(const std::string& name) const
{
    if (remembersLink(*this, name) && m_children->rememberedLinks().isKnownNoChildGroup(name))
        return false;
    return linkTarget(*this, m_children->rememberedLinks(), name) == H5O_TYPE_GROUP;
}

bool LumfBaseNode::hasChildNamed(const std::string& name) const
{
    if (m_children->find(name))
        return true;
    return m_file && m_file->isLazy() && hasChildGroup(name);
}

std::size_t LumfBaseNode::getNumDatasets() const
{
    DatasetLinks links;
    visitDatasets(*this, false, links);
    return links.count;
}

void LumfBaseNode::getDatasetNames(std::vector<std::string>& names, bool creationOrder) const
{
    names.clear();
    appendDatasetNames(names, creationOrder);
}

void LumfBaseNode::appendDatasetNames(std::vector<std::string>& names, bool creationOrder) const
{
    DatasetLinks links { &names, 0 };
    visitDatasets(*this, creationOrder, links);
}

} // namespace lumf
