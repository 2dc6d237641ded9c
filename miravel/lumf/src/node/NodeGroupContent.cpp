#include <lumf/node/LumfBaseNode.h>

#include <lumf/LumfFile.h>

#include "DatasetAccess.h"
#include "GroupLinks.h"
#include "NodeChildren.h"

#include <exception>
#include <optional>

namespace lumf {

namespace {

struct DatasetLinks {
    std::vector<std::string>* names = nullptr;
    std::size_t count = 0;
    std::exception_ptr error;
};

herr_t visitDatasetLink(hid_t group, const char* name, const H5L_info_t* link, void* data)
{
    // Only hard links are content of the group: a soft or external link
    // would let a crafted file reach elsewhere.
    if (link->type != H5L_TYPE_HARD)
        return 0;
    auto& links = *static_cast<DatasetLinks*>(data);
    H5O_info_t object {};
    switch (
        detail::queryLinkedObject(group, name, link->u.address, object, hdf5::safeLinkAccess())) {
    case detail::LinkedObjectQuery::answered:
        break;
    case detail::LinkedObjectQuery::failed:
        return -1;
    case detail::LinkedObjectQuery::nameLeadsElsewhere:
        // Exceptions must not cross the library; this one goes on after the walk.
        links.error = std::make_exception_ptr(detail::linkNameLeadsElsewhere(group, name));
        return -1;
    }
    if (object.type != H5O_TYPE_DATASET)
        return 0;
    ++links.count;
    if (links.names)
        links.names->emplace_back(name);
    return 0;
}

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
        return detail::hardLinkTarget(node.getGroupId(), name);
    links.learnSmallGroup(node.getGroupId());
    if (const std::optional<H5O_type_t> known = links.findKind(name))
        return *known;
    const H5O_type_t kind = detail::hardLinkTarget(node.getGroupId(), name);
    links.rememberKind(name, kind);
    return kind;
}

void visitDatasets(hid_t group, bool creationOrder, DatasetLinks& links)
{
    detail::refuseDamagedGroup(group);
    const H5_index_t index = hdf5::chooseLinkIndex(group, creationOrder);
    herr_t result = 0;
    {
        detail::QuietErrors quiet;
        hsize_t position = 0;
        result = H5Literate(group, index, H5_ITER_INC, &position, visitDatasetLink, &links);
    }
    if (links.error)
        std::rethrow_exception(links.error);
    hdf5::checkCall(result, "H5Literate", group);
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
    visitDatasets(m_groupId, false, links);
    return links.count;
}

void LumfBaseNode::getDatasetNames(std::vector<std::string>& names, bool creationOrder) const
{
    names.clear();
    appendDatasetNames(names, creationOrder);
}

void LumfBaseNode::appendDatasetNames(std::vector<std::string>& names, bool creationOrder) const
{
    DatasetLinks links { &names, 0, nullptr };
    visitDatasets(m_groupId, creationOrder, links);
}

} // namespace lumf
