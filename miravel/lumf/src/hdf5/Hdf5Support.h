#pragma once

#include <hdf5.h>

#include <optional>
#include <string>
#include <utility>

namespace lumf::hdf5 {

/// Owns one HDF5 identifier and closes it with its own close function.
class Handle {
public:
    Handle() noexcept = default;
    Handle(hid_t id, herr_t (*close)(hid_t)) noexcept
        : m_id(id)
        , m_close(close)
    {
    }
    ~Handle() { reset(); }
    Handle(Handle&& other) noexcept
        : m_id(std::exchange(other.m_id, -1))
        , m_close(other.m_close)
    {
    }
    Handle& operator=(Handle&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_id = std::exchange(other.m_id, -1);
            m_close = other.m_close;
        }
        return *this;
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    hid_t get() const noexcept { return m_id; }
    explicit operator bool() const noexcept { return m_id >= 0; }
    /// Hands the identifier over to the caller, who closes it.
    hid_t release() noexcept { return std::exchange(m_id, -1); }

private:
    void reset() noexcept
    {
        if (m_id >= 0 && m_close)
            m_close(m_id);
        m_id = -1;
    }

    hid_t m_id = -1;
    herr_t (*m_close)(hid_t) = nullptr;
};

/// Keeps HDF5 from printing its error stack while a call is allowed to fail;
/// failures are reported through results instead.
class QuietErrors {
public:
    QuietErrors() noexcept
    {
        H5Eget_auto2(H5E_DEFAULT, &m_function, &m_data);
        H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
    }
    ~QuietErrors() { H5Eset_auto2(H5E_DEFAULT, m_function, m_data); }
    QuietErrors(const QuietErrors&) = delete;
    QuietErrors& operator=(const QuietErrors&) = delete;

private:
    H5E_auto2_t m_function = nullptr;
    void* m_data = nullptr;
};

/// A link-access list that refuses to traverse external links, so that a
/// crafted file can never make us open another file. Process-wide, never
/// closed (HDF5 frees it when the library shuts down).
hid_t safeLinkAccess();
/// The group-access form of the same list, for `H5Gopen2`.
hid_t safeGroupAccess();

/// Throws std::runtime_error "HDF5 call failed" for a negative result.
void checkCall(long long result);

/// True when `group` has a hard link `name` to a group. Soft and external
/// links are never followed. A missing name is false; a failing query of an
/// existing link throws "HDF5 call failed".
bool hasHardLinkedGroup(hid_t group, const std::string& name);

/// Opens the group of a hard link (invalid handle when it cannot be opened).
Handle openGroup(hid_t parent, const std::string& name);

/// Link and object information of one position of a group's link index.
struct LinkAtIndex {
    bool isHardLinkedGroup = false;
    unsigned referenceCount = 0;
    haddr_t address = 0;
};

/// The link at `position` of the group's index `indexType`; nothing when a
/// query fails.
std::optional<LinkAtIndex> inspectLinkAt(hid_t group, H5_index_t indexType, hsize_t position);

/// The name of the link at `position` (throws "HDF5 call failed" on failure).
std::string linkNameAt(hid_t group, H5_index_t indexType, hsize_t position);

/// Number of links of a group (throws "HDF5 call failed" on failure).
hsize_t countLinks(hid_t group);

/// The creation-order index when the group tracks and indexes link
/// creation order and `creationOrder` asks for it; the name index otherwise.
H5_index_t chooseLinkIndex(hid_t group, bool creationOrder);

/// A scalar variable-length string attribute; nothing when it is missing,
/// fixed-length or unreadable.
std::optional<std::string> readStringAttribute(hid_t object, const char* name);
/// Writes a scalar variable-length ASCII string attribute, replacing one of
/// that name; false when HDF5 refuses.
bool replaceStringAttribute(hid_t object, const char* name, const std::string& text);

} // namespace lumf::hdf5
