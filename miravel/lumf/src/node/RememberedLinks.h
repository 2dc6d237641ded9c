#pragma once

#include <H5Ipublic.h>
#include <H5Opublic.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace lumf {

class LumfBaseNode;

/// What the links of one group of a read-only file lead to, kept once asked:
/// such a group cannot change while its file is open, so each question needs
/// HDF5 only once. Writable files keep nothing here and ask HDF5 every time,
/// so they always see their own new and removed links. Not thread-safe.
class RememberedLinks final {
public:
    /// The kind of object the hard link `name` leads to (H5O_TYPE_UNKNOWN for
    /// no hard link); nothing when it is not known yet.
    std::optional<H5O_type_t> findKind(const std::string& name) const;
    void rememberKind(const std::string& name, H5O_type_t kind) { m_links[name] = { kind, {} }; }
    /// What the listing of a small group found about the object the hard
    /// link `name` leads to: how many hard links lead to it and where it
    /// lies in the file; null when the link was not listed so.
    struct ListedObject {
        unsigned referenceCount;
        haddr_t address;
    };
    const ListedObject* findListedObject(const std::string& name) const;
    /// True when `name` is known to be no hard link to a group.
    bool isKnownNoChildGroup(const std::string& name) const;

    /// Learns every link of `node`'s group at once when it has only a few,
    /// which costs no more than asking for a few of them one by one; nothing
    /// for a larger group or when a link cannot be queried. Asks HDF5 once,
    /// and opens the group for that only where its header's checked bytes do
    /// not tell.
    void learnSmallGroup(const LumfBaseNode& node);

    /// The names of the child groups in name order or in creation order (when
    /// the group tracks it); null before they were listed in that order.
    const std::vector<std::string>* findChildGroups(bool creationOrder) const;
    const std::vector<std::string>& rememberChildGroups(
        bool creationOrder, std::vector<std::string> names);

private:
    struct Link {
        H5O_type_t kind;
        std::optional<ListedObject> listed;
    };
    std::map<std::string, Link, std::less<>> m_links;
    bool m_allLinksKnown = false;
    bool m_smallGroupAsked = false;
    std::optional<std::vector<std::string>> m_childGroups[2];
};

} // namespace lumf
