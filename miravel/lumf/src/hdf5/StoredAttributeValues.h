#pragma once

#include "GlobalHeapCheck.h"

#include <cstdint>
#include <string>
#include <vector>

// A few small attributes are read on every opening of a material file (the
// type key of each group, the file's version). Asking HDF5 for one opens
// it, decodes its datatype, asks for its size, converts its stored form
// and then its text; the check of a text reads it once more. These
// attributes are read here from the bytes of the header the checks walked,
// as HDF5 would decode them, where the header stores them in the plain
// form HDF5 writes; any other form is left to HDF5's own read.

namespace lumf::hdf5 {

struct StoredFile;
struct HeaderMessage;

/// An attribute message of a header, as far as it is read here.
struct StoredAttribute {
    enum class Form {
        /// One variable-length string of one-byte characters.
        text,
        /// One signed 32-bit little-endian integer.
        int32,
        /// Any other type or shape, or a datatype or dataspace kept
        /// elsewhere: HDF5 reads it.
        other,
    };
    std::string name;
    Form form = Form::other;
    /// Of a text: where it lies, and whether it is UTF-8 (else ASCII).
    StoredHeapReference text;
    bool utf8 = false;
    /// Of an integer.
    std::int32_t number = 0;
};

/// The attributes HDF5 finds on one object header, in the order it looks
/// them up.
struct HeaderAttributes {
    /// False where HDF5 may find attributes that are no attribute message
    /// stored in place here: dense storage, or a shared attribute message.
    bool complete = true;
    std::vector<StoredAttribute> attributes;
};

/// Adds what the header message `message` of `file` tells of the header's
/// attributes to `attributes`; other messages tell nothing. A message whose
/// fields do not decode is left out: its header has a fault, which the
/// readers below are never asked about.
void noteAttributes(
    const StoredFile& file, const HeaderMessage& message, HeaderAttributes& attributes);

/// How an attribute was looked for in a header's bytes.
enum class StoredAttributeRead {
    /// Read from the bytes.
    read,
    /// Found to be missing, or of another type or shape than the one
    /// asked, or a text HDF5 cannot read safely: as HDF5's checked read
    /// would end.
    notRead,
    /// Only HDF5 can tell (another form, an incomplete header).
    askHdf5,
};

/// The text attribute `name` of `attributes`, of `file`, as HDF5 reads it;
/// `notRead` for a text that declares more characters than the file's
/// bytes, or whose heap entry HDF5 cannot read safely (storedHeapText).
StoredAttributeRead readStoredText(const StoredFile& file, const HeaderAttributes& attributes,
    const char* name, std::string& text, bool& isUtf8);

/// Whether `attributes`, of `file`, are all stored in place (complete),
/// each one signed 32-bit integer or one text readStoredText reads: values
/// that hold no reference, no sequence, and no text HDF5 cannot read
/// safely, as a copy reads them. False where HDF5 is to be asked.
bool holdsOnlyPlainAttributes(const StoredFile& file, const HeaderAttributes& attributes);

/// The 32-bit integer attribute `name` of `attributes`.
StoredAttributeRead readStoredInt32(
    const HeaderAttributes& attributes, const char* name, std::int32_t& number);

} // namespace lumf::hdf5
