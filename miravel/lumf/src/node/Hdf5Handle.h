#pragma once

#include <hdf5.h>

#include <cstdint>
#include <string>
#include <utility>

namespace lumf::detail {

/// Owns an HDF5 identifier and closes it with its own close function.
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
    void reset() noexcept
    {
        if (m_id >= 0 && m_close)
            m_close(m_id);
        m_id = -1;
    }

private:
    hid_t m_id = -1;
    herr_t (*m_close)(hid_t) = nullptr;
};

/// Keeps HDF5 from printing its error stack while this thread probes for
/// objects that may be missing; the stack is per thread, so is this.
class QuietErrors {
public:
    QuietErrors()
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

/// An access list (for links and datasets) that refuses to follow external
/// links, so a crafted file cannot send a lookup into another file. Made
/// once; lives with the process.
hid_t noExternalLinks();

/// Throws std::runtime_error "HDF5 call failed" for a negative result.
void checkLinkQuery(std::int64_t result);

/// The type of the object that the hard link `name` of `group` leads to;
/// H5O_TYPE_UNKNOWN for an empty name, no link or a soft or external link.
/// Throws "HDF5 call failed" when the link or object cannot be inspected.
H5O_type_t hardLinkTarget(hid_t group, const std::string& name);

/// Opens the dataset `name` of `group` when a hard link leads to one;
/// an empty handle otherwise.
Handle openDataset(hid_t group, const std::string& name);

/// The number of elements in the dataset's dataspace (a scalar: 1, null: 0).
std::uint64_t elementCount(hid_t dataset);

/// True when `bytes` of memory can stand for data of the dataset: at most
/// what its stored bytes can expand to through the deflate filter. Guards
/// buffers whose size comes from the file itself.
bool fitsStoredSize(hid_t dataset, std::uint64_t bytes);

/// A variable-length C string type in the given character set.
Handle variableStringType(bool utf8);

} // namespace lumf::detail
