#pragma once

#include <Libraries/Materials/PropertyTree/LumfPropertyEntry.h>
#include <Libraries/Materials/PropertyTreeView/LumfPropertyConverter.h>

namespace Libraries::Materials::PropertyTreeView {

/// The item's definition as the kind a converter handles; null without an
/// item or for a definition of another kind.
template <class Definition> const Definition* definitionOf(const LumfPropertyItem* item)
{
    return item ? dynamic_cast<const Definition*>(item->getDefinition().get()) : nullptr;
}

} // namespace Libraries::Materials::PropertyTreeView
