/*
 * Draws, measures and edits the cells of the property tree, leaving whatever depends on the value
 * type to the item's converter. Editing runs from createEditor through setEditorData and
 * updateEditorGeometry to setModelData, which stores the input in the pending value and notifies
 * the model if it changed. While an editor is open the value column has a fixed width, and
 * destroyEditor returns it to automatic sizing. Hidden entries stay in the model and vanish by
 * getting an empty size.
 */
#include <Libraries/Materials/PropertyTreeView/LumfPropertyTreeItemDelegate.h>

#include <Libraries/Materials/PropertyTree/LumfPropertyEntry.h>
#include <Libraries/Materials/PropertyTreeView/LumfPropertyConverter.h>
#include <Libraries/View/Widgets/TreeViewEditorWidget.h>

#include "EntryOf.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QTreeView>

#include <algorithm>

namespace Libraries::Materials::PropertyTreeView {

using PropertyTree::LumfPropertyEntry;
using PropertyTree::LumfPropertyListItem;

namespace {

LumfPropertyItem* itemOf(const QModelIndex& index)
{
    return dynamic_cast<LumfPropertyItem*>(entryOf(index));
}

// Needs an explicit false for editable and an explicit true for required; paint shows such entries
// in italics.
bool isReadOnlyRequired(const LumfPropertyEntry* entry)
{
    const auto* definition
        = dynamic_cast<const MetaData::LumfPropertyDefinition*>(getEntryDefinition(entry));
    return definition && definition->getEditable() == false && definition->getRequired() == true;
}

} // namespace

LumfPropertyTreeItemDelegate::LumfPropertyTreeItemDelegate(QObject* parent, bool editable)
    : QStyledItemDelegate(parent)
    , m_editable(editable)
{
}

LumfPropertyTreeItemDelegate::~LumfPropertyTreeItemDelegate() = default;

QString LumfPropertyTreeItemDelegate::indexText(
    const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    LumfPropertyEntry* entry = entryOf(index);
    if (!entry)
        return {};
    if (entry->isContainer()) {
        auto* element = dynamic_cast<LumfPropertyListItem*>(entry);
        // A collapsed list element still shows its default item's value. An element named "Layer"
        // reads "Layer:" with that value beside it when closed, and just "Layer" with an empty
        // value cell when open.
        const bool closedElement = element && !(option.state & QStyle::State_Open);
        if (index.column() == 0)
            return QString::fromStdWString(entry->getName()) + (closedElement ? ":" : "");
        if (closedElement && element->getDefaultItem()) {
            LumfPropertyItem* item = element->getDefaultItem().get();
            return QString::fromStdWString(getConverter(item)->valueText(item));
        }
        return {};
    }
    auto* item = dynamic_cast<LumfPropertyItem*>(entry);
    if (!item)
        return {};
    if (index.column() == 0) {
        QString text = QString::fromStdWString(item->getName()) + ":";
        const auto& definition = item->getDefinition();
        // The asterisk marks values the user has to fill in, so it is left out when the view or
        // the item cannot be edited.
        if (m_editable && definition && definition->getEditable() != false
            && definition->getRequired() == true)
            text += " *";
        return text;
    }
    return QString::fromStdWString(getConverter(item)->valueText(item));
}

void LumfPropertyTreeItemDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!option.widget)
        return;
    QStyleOptionViewItem copy(option);
    // The text has to be put into the option by hand, since the model returns nothing for the
    // display role. For the same reason the style is called directly below instead of the base
    // class's paint.
    copy.text = indexText(option, index);
    const LumfPropertyEntry* entry = entryOf(index);
    if (entry && entry->isContainer() && !dynamic_cast<const LumfPropertyListItem*>(entry))
        copy.font.setBold(true);
    else if (isReadOnlyRequired(entry))
        copy.font.setItalic(true);
    copy.state &= ~QStyle::State_HasFocus;
    option.widget->style()->drawControl(QStyle::CE_ItemViewItem, &copy, painter, option.widget);
}

QSize LumfPropertyTreeItemDelegate::sizeHint(
    const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // The base size knows nothing of the text, as the model does not supply it, so its width is
    // added here: a text 50 pixels wide adds 70.
    size.rwidth() += option.fontMetrics.horizontalAdvance(indexText(option, index)) + 20;
    if (m_editable && index.column() == 1) {
        LumfPropertyItem* item = itemOf(index);
        // Passing 0 as the available width asks for the least the editor needs; a string converter
        // then answers 100.
        const int editorWidth
            = item ? getConverter(item)->editorWidth(option.fontMetrics, 0, item) : 0;
        size.setWidth(std::max(size.width(), editorWidth + 2));
    }
    if (index.column() == 1)
        size.setWidth(
            std::clamp(size.width(), m_minimumValueColumnWidth, m_maximumValueColumnWidth));
    // Has to stay behind the width limits, which would otherwise give a hidden entry the minimum
    // column width again.
    if (const LumfPropertyEntry* entry = entryOf(index)) {
        if (!entry->isVisible())
            return QSize(0, 0);
        if (entry->isContainer())
            size.rheight() += 6;
    }
    return size;
}

QWidget* LumfPropertyTreeItemDelegate::createEditor(
    QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    if (LumfPropertyItem* item = itemOf(index)) {
        // A const member cannot be a receiver's slot target otherwise.
        auto* receiver = const_cast<LumfPropertyTreeItemDelegate*>(this);
        // The string is what Qt's SLOT macro yields for onInputCompleted(), with its leading 1.
        // The compiler does not check it, so renaming the slot means changing this text as well.
        if (QWidget* editor
            = getConverter(item)->createEditor(item, receiver, "1onInputCompleted()")) {
            editor->setParent(parent);
            return editor;
        }
    }
    // Reached when the index has no item or the converter offers no editor. Without an item, the
    // field is neither filled nor read back.
    return new QLineEdit(parent);
}

void LumfPropertyTreeItemDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const
{
    QStyledItemDelegate::destroyEditor(editor, index);
    // Undoes the fixed width that updateEditorGeometry set for the time of editing.
    if (auto* view = qobject_cast<QTreeView*>(parent()))
        view->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
}

void LumfPropertyTreeItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (LumfPropertyItem* item = itemOf(index))
        getConverter(item)->setEditorData(editor, item);
}

void LumfPropertyTreeItemDelegate::setModelData(
    QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    LumfPropertyItem* item = itemOf(index);
    // readEditor has stored the input by the time it returns true, so the model receives an empty
    // value and just reacts to the change. Unchanged input does not mark the tree as modified.
    if (item && getConverter(item)->readEditor(editor, item))
        model->setData(index, QVariant(), Qt::EditRole);
}

void LumfPropertyTreeItemDelegate::updateEditorGeometry(
    QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QRect rectangle = option.rect;
    LumfPropertyItem* item = itemOf(index);
    if (item && item->getDefinition()) {
        rectangle.setWidth(m_minimumValueColumnWidth - 2);
        const int editorWidth
            = getConverter(item)->editorWidth(option.fontMetrics, option.rect.width(), item);
        rectangle.setWidth(std::max(rectangle.width(), editorWidth));
    }
    // Set before the column is resized, because the width read back below can exceed the requested
    // one if the widget has a larger minimum size.
    editor->setGeometry(rectangle);
    if (auto* view = qobject_cast<QTreeView*>(parent())) {
        const int columnWidth = view->columnWidth(1);
        // Automatic sizing must be off first, or the header would override the explicit width. The
        // column may grow for the editor but does not shrink.
        view->header()->setSectionResizeMode(1, QHeaderView::Fixed);
        view->header()->resizeSection(1, std::max(editor->width(), columnWidth));
    }
}

void LumfPropertyTreeItemDelegate::onInputCompleted()
{
    auto* widget = qobject_cast<QWidget*>(sender());
    if (!widget)
        return;
    // A field inside a structure editor reports for itself, but the view knows just the composite
    // that createEditor returned, so commitData must be given that one.
    if (auto* composite
        = qobject_cast<View::Widgets::TreeViewEditorWidget*>(widget->parentWidget()))
        widget = composite;
    emit commitData(widget);
}

} // namespace Libraries::Materials::PropertyTreeView
