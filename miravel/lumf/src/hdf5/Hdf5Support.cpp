#include "Hdf5Support.h"

#include <lumf/MaterialFileError.h>

#include <stdexcept>

namespace lumf::hdf5 {

namespace {

herr_t refuseExternalLink(
    const char*, const char*, const char*, const char*, unsigned*, hid_t, void*)
{
    return -1;
}

/// The thread's printer as it was before ours, to which ours hands every
/// stack that no quiet scope covers.
thread_local H5E_auto2_t t_handedFunction = nullptr;
thread_local void* t_handedData = nullptr;

herr_t printUnlessQuiet(hid_t stack, void*)
{
    if (QuietErrors::isActive() || !t_handedFunction)
        return 0;
    return t_handedFunction(stack, t_handedData);
}

} // namespace

void QuietErrors::installPrinter() noexcept
{
    H5E_auto2_t function = nullptr;
    void* data = nullptr;
    // A thread on the older error interface has no printer we could hand
    // on to; it stays silent, as it did after the first scope before.
    if (H5Eget_auto2(H5E_DEFAULT, &function, &data) < 0)
        function = nullptr;
    if (function != &printUnlessQuiet) {
        t_handedFunction = function;
        t_handedData = data;
    }
    s_printerInstalled = H5Eset_auto2(H5E_DEFAULT, &printUnlessQuiet, nullptr) >= 0;
}

hid_t safeLinkAccess()
{
    static const hid_t list = [] {
        const hid_t created = H5Pcreate(H5P_LINK_ACCESS);
        if (created >= 0)
            H5Pset_elink_cb(created, &refuseExternalLink, nullptr);
        return created;
    }();
    return list;
}

bool readSingleIntAttribute(hid_t attribute, hid_t memoryType, void* value)
{
    QuietErrors quiet;
    const Handle stored(H5Aget_type(attribute), H5Tclose);
    const Handle space(H5Aget_space(attribute), H5Sclose);
    if (!stored || !space || H5Tget_class(stored.get()) != H5T_INTEGER)
        return false;
    const H5S_class_t shape = H5Sget_simple_extent_type(space.get());
    const bool single = shape == H5S_SCALAR
        || (shape == H5S_SIMPLE && H5Sget_simple_extent_ndims(space.get()) == 1
            && H5Sget_simple_extent_npoints(space.get()) == 1);
    return single && H5Aread(attribute, memoryType, value) >= 0;
}

namespace {

herr_t appendError(unsigned, const H5E_error2_t* error, void* data)
{
    auto& text = *static_cast<std::string*>(data);
    text += text.empty() ? "" : "; ";
    text += std::string(error->func_name ? error->func_name : "?") + ": "
        + (error->desc ? error->desc : "");
    return 0;
}

/// The error stack of the calling thread, innermost error first. Read
/// before any other call, since every HDF5 call begins by clearing it.
std::string errorStackText()
{
    std::string text;
    H5Ewalk2(H5E_DEFAULT, H5E_WALK_DOWNWARD, &appendError, &text);
    return text;
}

} // namespace

ObjectPlace ObjectPlace::below(const std::string& name) const
{
    if (name.empty())
        return *this;
    return { path + (path.empty() || path.back() != '/' ? "/" : "") + name, file };
}

std::string describeObject(const std::string& objectPath, const std::string& file)
{
    return " (object \"" + objectPath + "\" in file \"" + file + "\")";
}

std::string describeObject(const ObjectPlace& place)
{
    return describeObject(place.path, place.file);
}

void checkCall(
    long long result, const char* call, const ObjectPlace& place, const std::string& name)
{
    if (result >= 0)
        return;
    const std::string stack = errorStackText();
    throw lumf::MaterialFileErrorOf<std::runtime_error>("HDF5 call failed: " + std::string(call)
        + describeObject(place.below(name)) + (stack.empty() ? "" : ": " + stack));
}

H5_index_t chooseLinkIndex(hid_t group, bool creationOrder)
{
    if (!creationOrder)
        return H5_INDEX_NAME;
    QuietErrors quiet;
    const Handle creation(H5Gget_create_plist(group), H5Pclose);
    unsigned flags = 0;
    if (!creation || H5Pget_link_creation_order(creation.get(), &flags) < 0)
        return H5_INDEX_NAME;
    const unsigned both = H5P_CRT_ORDER_TRACKED | H5P_CRT_ORDER_INDEXED;
    return (flags & both) == both ? H5_INDEX_CRT_ORDER : H5_INDEX_NAME;
}

} // namespace lumf::hdf5
