#pragma once

#include <lumf/node/LumfBaseNode.h>
#include <lumf/resource/EnumNameTables.h>

#include <string>

// Readers of the enumerated datasets of representation nodes that the item
// builders and the version rules share. A string dataset that exists is
// looked up in its name table (an empty text gives no entry, an unknown one
// its unknown entry); an absent or unreadable one gives the default passed
// in, or, when that is unset, the reader's own default. Nodes are borrowed;
// reading takes the file layer's locks, nothing is written and nothing
// throws but for allocation.

namespace lumf::resource {

/// The entry named by the string dataset `datasetName` of `node`; `fallback`
/// when the dataset is absent or holds no single string.
template <class Entry>
Entry readNameAttribute(
    const LumfBaseNode& node, const std::string& datasetName, const Entry& fallback)
{
    std::wstring text;
    if (!node.tryReadWStringData(datasetName, text))
        return fallback;
    return Entry(text);
}

/// "GeometryTerm" (BRDF-variant table); own default none.
BrdfVariant readGeometryTermAttribute(const LumfBaseNode& node, const BrdfVariant& fallback = {});

/// "PhaseFunction"; own default "HenyeyGreenstein".
PhaseFunction readPhaseFunctionAttribute(
    const LumfBaseNode& node, const PhaseFunction& fallback = {});

/// "TransmissionVariant" of a clear-coat filter. Own default: none when the
/// boolean "NoRefraction" reads true, else none when
/// "UseSolidAngleCompression" reads true, else "NoSolidAngleCompression".
TransmissionVariant readCoatTransmissionVariantAttribute(
    const LumfBaseNode& node, const TransmissionVariant& fallback = {});

/// "Variant" of a transmission model node; own default none.
TransmissionVariant readTransmissionVariantAttribute(
    const LumfBaseNode& node, const TransmissionVariant& fallback = {});

/// A one-element boolean (or integer) dataset as a bool; false when it is
/// absent or cannot be read.
bool readBooleanDataset(const LumfBaseNode& node, const std::string& datasetName);

} // namespace lumf::resource
