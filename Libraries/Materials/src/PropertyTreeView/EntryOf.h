#pragma once

#include <Libraries/Materials/PropertyTree/LumfPropertyEntry.h>

#include <QModelIndex>

namespace Libraries::Materials::PropertyTreeView {

/// The property entry a model index stands for; null for an invalid index.
inline PropertyTree::LumfPropertyEntry* entryOf(const QModelIndex& index)
{
    return index.isValid() ? static_cast<PropertyTree::LumfPropertyEntry*>(index.internalPointer())
                           : nullptr;
}

} // namespace Libraries::Materials::PropertyTreeView
