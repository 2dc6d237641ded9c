/*
 * Stores an operator's location list under one name and reads it back under that name or a legacy
 * one.
 */
#include "StoredLocations.h"

#include <lumf/node/LumfBaseNode.h>

namespace lumf::detail {

namespace {

const std::string locationsName = "ResourceLocations";
const std::string legacyLocationsName = "Sources";

} // namespace

StoredStringList readStoredLocations(const LumfBaseNode& op)
{
    StoredStringList list;
    // A list that reads well but has no entries also falls through to the legacy name.
    if (op.readStoredStringListData(locationsName, list) && !list.texts.empty())
        return list;
    StoredStringList legacy;
    if (op.readStoredStringListData(legacyLocationsName, legacy))
        return legacy;
    return {};
}

void writeStoredLocations(LumfBaseNode& op, const StoredStringList& list)
{
    op.writeStoredStringListData(locationsName, list);
}

} // namespace lumf::detail
