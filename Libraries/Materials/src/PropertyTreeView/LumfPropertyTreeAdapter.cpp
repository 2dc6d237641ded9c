/*
 * Presents the property tree to Qt item views as a two-column model and keeps definitions and
 * visibility in step with the values. An index carries a pointer to its tree entry, and an invalid
 * index stands for the root. After an edit or a reload, dependencies are applied first, since they
 * may replace definitions, and visibility is then recomputed from those definitions. Texts are not
 * served here; data answers tooltip requests alone.
 */
#include <Libraries/Materials/PropertyTreeView/LumfPropertyTreeAdapter.h>

#include <Libraries/Materials/MetaData/LumfDependencies.h>
#include <Libraries/Materials/PropertyTree/LumfPropertyTree.h>
#include <Libraries/Materials/PropertyTreeView/LumfPropertyConverter.h>

#include "EntryOf.h"

namespace Libraries::Materials::PropertyTreeView {

using PropertyTree::LumfPropertyEntry;
using PropertyTree::LumfPropertyGroup;

namespace {

// Registers the pointer type by name, which Qt needs to copy such a signal argument for a queued
// connection.
const int messageType
    = qRegisterMetaType<ApplyDefaultValuesMessagePtr>("ApplyDefaultValuesMessagePtr");

} // namespace

LumfPropertyTreeAdapter::LumfPropertyTreeAdapter(
    QObject* parent, PropertyTree::LumfPropertyTree* tree, bool editable)
    : QAbstractItemModel(parent)
    , m_tree(tree)
    , m_editable(editable)
{
    (void)messageType;
    // The tree has to emit treeChanging before it changes and treeChanged afterwards, because Qt
    // requires beginResetModel and endResetModel to come in pairs.
    connect(tree, SIGNAL(treeChanging()), this, SLOT(onTreeChanging()));
    connect(tree, SIGNAL(treeChanged()), this, SLOT(onTreeChanged()));
    connect(tree, SIGNAL(valuesChanged()), this, SLOT(onValuesChanged()));
}

LumfPropertyTreeAdapter::~LumfPropertyTreeAdapter() = default;

// Gives the root for an invalid index and null for an entry that is not a group, so plain items
// end up with zero rows.
LumfPropertyGroup* LumfPropertyTreeAdapter::groupOf(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return m_tree->getRoot().get();
    // Children hang under column 0 only, as item views expect.
    if (parent.column() != 0)
        return nullptr;
    return dynamic_cast<LumfPropertyGroup*>(entryOf(parent));
}

QModelIndex LumfPropertyTreeAdapter::index(int row, int column, const QModelIndex& parent) const
{
    LumfPropertyGroup* group = groupOf(parent);
    if (!group || row < 0)
        return {};
    const int items = static_cast<int>(group->items().size());
    const int groups = static_cast<int>(group->groups().size());
    if (row >= items + groups)
        return {};
    // A group's items come first and its subgroups follow. With 3 items and 2 groups, row 2 is the
    // last item, row 3 is groups()[0], and row 5 was already rejected above. Both kinds are
    // converted to the common base, because the index stores an untyped pointer that must be cast
    // back to the same type.
    LumfPropertyEntry* entry = row < items
        ? static_cast<LumfPropertyEntry*>(group->items()[row].get())
        : group->groups()[row - items].get();
    return createIndex(row, column, entry);
}

QModelIndex LumfPropertyTreeAdapter::parent(const QModelIndex& index) const
{
    LumfPropertyEntry* entry = entryOf(index);
    LumfPropertyEntry* parentEntry = entry ? entry->getParent() : nullptr;
    // Top-level entries report an invalid parent, because the root is not shown as a row.
    if (!parentEntry || parentEntry == m_tree->getRoot().get())
        return {};
    auto* grandParent = dynamic_cast<LumfPropertyGroup*>(parentEntry->getParent());
    if (!grandParent)
        return {};
    // Must mirror the row order in index(): a parent is a group, so it sits after the items of its
    // own parent. With 3 items before it and getIndex() 1, its row is 4.
    const int row = static_cast<int>(grandParent->items().size()) + parentEntry->getIndex();
    return createIndex(row, 0, parentEntry);
}

int LumfPropertyTreeAdapter::rowCount(const QModelIndex& parent) const
{
    const LumfPropertyGroup* group = groupOf(parent);
    return group ? static_cast<int>(group->items().size() + group->groups().size()) : 0;
}

int LumfPropertyTreeAdapter::columnCount(const QModelIndex&) const
{
    return 2;
}

QVariant LumfPropertyTreeAdapter::data(const QModelIndex& index, int role) const
{
    if (role != Qt::ToolTipRole)
        return {};
    const auto* item = dynamic_cast<const LumfPropertyItem*>(entryOf(index));
    if (item && item->getDefinition() && item->hasDocument())
        return QString::fromStdWString(item->getDefinition()->getDescription());
    return QString();
}

Qt::ItemFlags LumfPropertyTreeAdapter::flags(const QModelIndex& index) const
{
    // The root has no row of its own; item-model users expect no flags for it.
    if (!index.isValid())
        return Qt::NoItemFlags;
    const auto* item = dynamic_cast<const LumfPropertyItem*>(entryOf(index));
    // Editing needs the value column, a definition, a document, and flags that do not explicitly
    // forbid editing or showing the item.
    if (m_editable && index.column() == 1 && item && item->getDefinition() && item->hasDocument()
        && item->getDefinition()->getEditable() != false
        && item->getDefinition()->getVisible() != false)
        return Qt::ItemIsEnabled | Qt::ItemIsEditable;
    return Qt::ItemIsEnabled;
}

// The passed value is ignored, because the delegate has already written the input to the item's
// pending value. This call marks the tree as modified and carries the consequences of the edit to
// other entries.
bool LumfPropertyTreeAdapter::setData(const QModelIndex& index, const QVariant&, int)
{
    m_tree->setModified(true);
    if (!m_editable)
        return true;
    // Definitions and visibility may change far from the edited row, so views are told to redo the
    // layout as a whole rather than for one index.
    emit layoutAboutToBeChanged();
    applyDependencies(dynamic_cast<LumfPropertyItem*>(entryOf(index)), true, {}, {});
    updateVisibility(m_tree->getRoot().get(), true);
    emit layoutChanged();
    return true;
}

void LumfPropertyTreeAdapter::onTreeChanging()
{
    beginResetModel();
}

void LumfPropertyTreeAdapter::onTreeChanged()
{
    endResetModel();
}

void LumfPropertyTreeAdapter::onValuesChanged()
{
    emit layoutAboutToBeChanged();
    reloadValues(QModelIndex());
    updateVisibility(m_tree->getRoot().get(), true);
    emit layoutChanged();
}

void LumfPropertyTreeAdapter::reloadValues(const QModelIndex& parent)
{
    const int rows = rowCount(parent);
    for (int row = 0; row < rows; ++row) {
        if (auto* item = dynamic_cast<LumfPropertyItem*>(entryOf(index(row, 0, parent)))) {
            getConverter(item)->loadValue(item);
            // Defaults stay off during a reload, otherwise they could overwrite values that were
            // just loaded.
            applyDependencies(item, false, {}, {});
        }
    }
    // Descends after the whole level has been loaded. The recursion ends at plain items, for which
    // rowCount returns 0.
    for (int row = 0; row < rows; ++row)
        reloadValues(index(row, 0, parent));
}

// Replaces the definitions of entries that depend on the item's current value, then follows those
// entries in turn. Both answer and chain are passed by value: a branch inherits what its ancestors
// asked and visited but does not affect its siblings. If A leads to B and C, and both lead to D,
// then D is handled once per branch.
void LumfPropertyTreeAdapter::applyDependencies(
    LumfPropertyItem* item, bool applyDefaults, AnswerState answer, Chain chain)
{
    if (!item || !item->getDefinition())
        return;
    // A definition file may make an item depend on itself or close a cycle
    // (A -> B -> A): an item already on this chain is not entered again.
    if (!chain.insert(item).second)
        return;
    const MetaData::LumfMetaDataDefinitionsPtr& definitions = m_tree->getMetaDataDefinitions();
    const MetaData::LumfDependencyDefinition* dependency
        = definitions ? definitions->getDependency(item->getDefinition()->getId()) : nullptr;
    if (!dependency)
        return;
    const MetaData::DependentsListPtr dependents
        = dependency->getDependents(getConverter(item)->currentValue(item));
    std::vector<LumfPropertyEntry*> affected;
    for (const MetaData::LumfBaseDefinitionPtr& dependent : *dependents) {
        const PropertyTree::LumfPropertyEntryPtr entry = m_tree->findEntry(dependent->getId());
        if (!entry)
            continue;
        // A variant changes part of a definition, so it is laid over a clone of the one in force;
        // the object the entry held until now stays unmodified. Any other dependent replaces the
        // definition completely.
        if (dependent->isDependencyVariant()) {
            const MetaData::LumfBaseDefinition* current = getEntryDefinition(entry.get());
            if (current) {
                MetaData::LumfBaseDefinitionPtr variant = current->clone();
                variant->applyOverrides(*dependent);
                setEntryDefinition(entry.get(), variant);
            }
        } else {
            setEntryDefinition(entry.get(), dependent);
        }
        auto* target = dynamic_cast<LumfPropertyItem*>(entry.get());
        // Runs after the definition was set, since the default value and the converter both come
        // from the new definition.
        if (applyDefaults && dependency->getApplyDefaultValues() && target)
            applyDependentDefault(item, target, answer);
        affected.push_back(entry.get());
    }
    // Followed in a second pass, so that all direct dependents have their new definitions before
    // any of them is evaluated. An answer obtained in the first pass is handed down here.
    for (LumfPropertyEntry* entry : affected)
        if (auto* target = dynamic_cast<LumfPropertyItem*>(entry))
            applyDependencies(target, applyDefaults, answer, chain);
}

// Asks at most once along a path, because answer is a reference to the caller's state. If X and Y
// both differ from their defaults and the user declines at X, Y keeps its value without another
// question. Enumerations skip the question and take their default at once.
void LumfPropertyTreeAdapter::applyDependentDefault(
    LumfPropertyItem* source, LumfPropertyItem* target, AnswerState& answer)
{
    LumfPropertyConverter* converter = getConverter(target);
    const bool enumeration = target->getDefinition()
        && target->getDefinition()->getDataType() == MetaData::DataType::Enumeration;
    if (!answer.asked && !enumeration && converter->applyDefaultValue(target, false)) {
        auto message = std::make_shared<ApplyDefaultValuesMessage>();
        message->propertyName = source->getName();
        message->value = getConverter(source)->valueText(source);
        // The reply is read from the shared message directly after the signal, so the receiver
        // must set it before the emit returns; a queued connection would deliver it too late.
        emit applyDefaultValuesAnswerRequested(message);
        answer.answer = message->apply;
        answer.asked = true;
    }
    if ((answer.asked && answer.answer) || enumeration)
        converter->applyDefaultValue(target, true);
}

// Sets the visibility of what lies inside the group, not of the group itself; for subgroups the
// caller's level does that. A group that is hidden or has no definition hides its whole content.
void LumfPropertyTreeAdapter::updateVisibility(LumfPropertyGroup* group, bool parentVisible)
{
    if (!group)
        return;
    if (parentVisible && group->getDefinition() && group->getDefinition()->getVisible() != false) {
        for (const auto& item : group->items())
            if (item->getDefinition())
                item->setVisible(item->getDefinition()->getVisible().value_or(true));
        for (const auto& child : group->groups()) {
            if (!child->getDefinition() || child->getDefinition()->getVisible() == false) {
                child->setVisible(false);
                updateVisibility(child.get(), false);
                continue;
            }
            // The child's content is settled first, because its own visibility is derived from it:
            // a group whose items and subgroups are all hidden, or that is empty, disappears too.
            updateVisibility(child.get(), true);
            bool anyVisible = false;
            for (const auto& item : child->items())
                anyVisible = anyVisible || item->isVisible();
            for (const auto& grandChild : child->groups())
                anyVisible = anyVisible || grandChild->isVisible();
            child->setVisible(anyVisible);
        }
        return;
    }
    for (const auto& item : group->items())
        item->setVisible(false);
    for (const auto& child : group->groups()) {
        child->setVisible(false);
        updateVisibility(child.get(), false);
    }
}

} // namespace Libraries::Materials::PropertyTreeView
