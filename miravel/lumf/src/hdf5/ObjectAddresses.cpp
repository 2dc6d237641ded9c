#include "ObjectAddresses.h"

#include "Hdf5Support.h"

#include <array>
#include <cstddef>

namespace lumf::hdf5 {

namespace {

/// The objects of a walk down a file's groups, an enclosing group for each
/// level, fit here with room to spare.
constexpr std::size_t keptAddresses = 32;

struct KeptAddresses {
    struct Entry {
        hid_t object = H5I_INVALID_HID;
        haddr_t address = HADDR_UNDEF;
    };
    std::array<Entry, keptAddresses> entries {};
    /// The entry the next new object takes, the oldest one.
    std::size_t next = 0;

    const Entry* find(hid_t object) const
    {
        for (const Entry& entry : entries) {
            if (entry.object == object)
                return &entry;
        }
        return nullptr;
    }

    void keep(hid_t object, haddr_t address)
    {
        entries[next] = { object, address };
        next = (next + 1) % entries.size();
    }
};

KeptAddresses& keptInThisThread()
{
    thread_local KeptAddresses kept;
    return kept;
}

} // namespace

haddr_t addressOfObject(hid_t object)
{
    if (object < 0)
        return HADDR_UNDEF;
    KeptAddresses& kept = keptInThisThread();
    if (const KeptAddresses::Entry* entry = kept.find(object))
        return entry->address;
    QuietErrors quiet;
    H5O_info_t info {};
    if (H5Oget_info2(object, &info, H5O_INFO_BASIC) < 0)
        return HADDR_UNDEF;
    kept.keep(object, info.addr);
    return info.addr;
}

void noteObjectAddress(hid_t object, haddr_t address)
{
    if (object < 0 || address == HADDR_UNDEF)
        return;
    KeptAddresses& kept = keptInThisThread();
    if (!kept.find(object))
        kept.keep(object, address);
}

} // namespace lumf::hdf5
