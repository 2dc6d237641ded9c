/*
 * Changes how many locations an operator stores by reading the list, cutting or extending it, and
 * writing it back. Added names come from the operator's semantic or representation type when the
 * list was empty, and otherwise from its first entry. Asking for the count already held writes
 * nothing.
 */
#include <lumf/node/ResourceOperatorEditing.h>

#include "StoredLocations.h"

#include <lumf/NodeNames.h>
#include <lumf/node/MaterialStructure.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/ResourceOperatorNodes.h>
#include <lumf/node/ResourceOperatorQueries.h>
#include <lumf/node/ResourceSemantics.h>

namespace lumf {

namespace {

/// Where the locations of an operator without any start: the default
/// location of its semantic, or below its top representation's type key
/// when it fills no known slot.
std::string baseLocation(const LumfResourceOperatorNode& op)
{
    const int semantic = getResourceSemantic(op);
    if (semantic != UnknownResourceSemantic)
        return getDefaultResourceLocation(semantic, std::string());
    const LumfRepresentationNode* top = resolveLinkedRepresentation(op);
    return (top ? top->getTypeKey() : std::string()) + "/NewResource";
}

// "tex/12" becomes "tex/"; a text of digits only, or an empty one, becomes empty.
std::string withoutTrailingDigits(const std::string& text)
{
    const std::size_t end = text.find_last_not_of("0123456789");
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

} // namespace

void setNumResourceLocations(LumfResourceOperatorNode& op, std::size_t count)
{
    StoredStringList list = detail::readStoredLocations(op);
    std::vector<std::string>& entries = list.texts;
    const std::size_t current = entries.size();
    if (count == current)
        return;
    if (count < current) {
        entries.resize(count);
    } else if (current == 0) {
        const std::string base = baseLocation(op);
        if (count == 1)
            entries.push_back(base);
        // Starting from no entry, a count of 1 gives the bare base, while 3 gives base/1, base/2
        // and base/3.
        for (std::size_t number = 1; count > 1 && number <= count; ++number)
            entries.push_back(base + "/" + toDecimalString(number));
    } else {
        const std::string stem = withoutTrailingDigits(entries.front());
        // Each new name joins `entries` before the next is made, so makeUniqueName is given it
        // too.
        while (entries.size() < count)
            entries.push_back(makeUniqueName(stem, entries, std::string()));
    }
    detail::writeStoredLocations(op, list);
}

} // namespace lumf
