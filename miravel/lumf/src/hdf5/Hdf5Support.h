#pragma once

#include <hdf5.h>

#include <string>
#include <utility>

// The HDF5 basics the whole material-file layer shares.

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
/// failures are reported through results instead. The stack and its printer
/// are per thread (HDF5 is built thread-safe, as the control threads need).
/// Switching HDF5's printing off and on costs three library calls, each
/// taking the library's lock, which is more than many of the calls it
/// guards; so the first scope of a thread puts a printer of ours in front of
/// the thread's printer once, and scopes only count: the printer stays silent
/// while a scope is open and hands the stack on otherwise. A printer set
/// later on that thread by other code replaces ours, and scopes then print.
class QuietErrors {
public:
    QuietErrors() noexcept
    {
        if (s_depth++ == 0 && !s_printerInstalled)
            installPrinter();
    }
    ~QuietErrors() { --s_depth; }
    QuietErrors(const QuietErrors&) = delete;
    QuietErrors& operator=(const QuietErrors&) = delete;

    /// True while a scope of the calling thread is open.
    static bool isActive() noexcept { return s_depth > 0; }

private:
    static void installPrinter() noexcept;

    static inline thread_local int s_depth = 0;
    static inline thread_local bool s_printerInstalled = false;
};

/// A link-access list that refuses to traverse external links, so that a
/// crafted file can never make us open another file. Process-wide, never
/// closed (HDF5 frees it when the library shuts down).
hid_t safeLinkAccess();

/// Reads an attribute that holds exactly one integer into `value`, of the
/// integer memory type `memoryType`. Another type class, rank or element
/// count is refused before reading (false), since it would not fit `value`.
bool readSingleIntAttribute(hid_t attribute, hid_t memoryType, void* value);

/// Where an object of a material file lies, as the project knows it: its
/// path in the file ("/" for the root) and the file's name as the user gave
/// it ("?" where there is none, as for a file image in memory). Texts name
/// objects by it and never ask HDF5: an object opened by its address has no
/// path, which HDF5 would find by walking every group of the file unchecked,
/// and a file opened through a descriptor is named "/proc/self/fd/N" there.
struct ObjectPlace {
    std::string path;
    std::string file;

    /// The place of the object that the link path `name` below this one
    /// leads to; this place for an empty name.
    ObjectPlace below(const std::string& name) const;
};

/// For a negative result, throws MaterialFileErrorOf<std::runtime_error>
/// "HDF5 call failed" followed by the call's name, the object it was made
/// on (`place`, with the link `name` below it when given) and HDF5's error
/// stack.
void checkCall(
    long long result, const char* call, const ObjectPlace& place, const std::string& name = {});

/// " (object \"<path>\" in file \"<file>\")", the form every material-file
/// error names its place with.
std::string describeObject(const ObjectPlace& place);
std::string describeObject(const std::string& objectPath, const std::string& file);

/// The creation-order index when `creationOrder` asks for it and the group
/// tracks and indexes link creation order; the name index otherwise.
H5_index_t chooseLinkIndex(hid_t group, bool creationOrder);

} // namespace lumf::hdf5
