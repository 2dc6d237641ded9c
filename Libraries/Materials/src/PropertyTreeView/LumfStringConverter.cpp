/*
 * Handles text properties: shows the pending text, edits it in a line edit and checks it against
 * the required flag and the length limits. Loading, storing and reading the editor are left to the
 * base class helpers. A pending value that is not a text is treated as having none. Limits and
 * defaults apply just when the item's definition is a string definition.
 */
#include <Libraries/Materials/PropertyTreeView/LumfConverters.h>

#include "DefinitionOf.h"

#include <Libraries/Materials/PropertyTree/LumfPropertyEntry.h>

#include <QFontMetrics>
#include <QLineEdit>

#include <algorithm>

namespace Libraries::Materials::PropertyTreeView {

void LumfStringConverter::loadValue(LumfPropertyItem* item)
{
    loadFromDocument(item);
}

void LumfStringConverter::storeValue(LumfPropertyItem* item)
{
    storeToDocument(item);
}

LumfPropertyValue LumfStringConverter::currentValue(LumfPropertyItem* item)
{
    return copyOfPending(item);
}

bool LumfStringConverter::applyDefaultValue(LumfPropertyItem* item, bool apply)
{
    const auto* definition = definitionOf<MetaData::LumfStringDefinition>(item);
    // Without a string definition nothing is assigned and no difference is reported, so the
    // adapter does not ask about a default.
    return definition && applyDefault(item, definition->getDefaultValue(), apply);
}

std::wstring LumfStringConverter::valueText(LumfPropertyItem* item)
{
    const std::wstring* text = pendingText(item);
    return text ? *text : std::wstring();
}

QWidget* LumfStringConverter::createEditor(LumfPropertyItem* item, QObject*, const char*)
{
    if (!item)
        return nullptr;
    auto* lineEdit = new QLineEdit;
    // The field itself stops input at the maximum that validate checks; validate is still needed
    // for values that did not come from this editor.
    if (const auto* definition = definitionOf<MetaData::LumfStringDefinition>(item))
        if (definition->getMaxLength())
            lineEdit->setMaxLength(*definition->getMaxLength());
    return lineEdit;
}

void LumfStringConverter::setEditorData(QWidget* editor, LumfPropertyItem* item)
{
    auto* lineEdit = qobject_cast<QLineEdit*>(editor);
    if (!lineEdit || !item)
        return;
    const std::wstring* text = pendingText(item);
    const auto* definition = definitionOf<MetaData::LumfStringDefinition>(item);
    // A default is merely shown here. The pending value stays empty until readEditor takes the
    // text over, which then counts as a change.
    if (text && !text->empty())
        lineEdit->setText(QString::fromStdWString(*text));
    else if (definition && definition->getDefault())
        lineEdit->setText(QString::fromStdWString(*definition->getDefault()));
    else
        lineEdit->clear();
}

bool LumfStringConverter::readEditor(QWidget* editor, LumfPropertyItem* item)
{
    return readLineEdit(editor, item);
}

int LumfStringConverter::editorWidth(
    const QFontMetrics& metrics, int availableWidth, LumfPropertyItem* item)
{
    const std::wstring* text = pendingText(item);
    if (!text)
        return 100;
    const int width = metrics.horizontalAdvance(QString::fromStdWString(*text)) + 30;
    // The lower bound of 100 is applied last and wins over the available width. For a text 150
    // wide, 180 is wanted: 300 available gives 180, 120 gives 118, and 0 gives 100.
    return std::max(std::min(width, availableWidth - 2), 100);
}

bool LumfStringConverter::setValueFromText(
    const std::wstring& text, LumfPropertyItem* item, bool allowEmpty)
{
    if (!acceptsText(item) || (text.empty() && !allowEmpty))
        return false;
    // Unlike input from the editor, the text is not trimmed, and an allowed empty text is stored
    // as an empty string rather than as no value.
    item->setPendingValue(lumf::LumfPropertyValue(text));
    return true;
}

bool LumfStringConverter::validate(LumfPropertyItem* item, QString& message, bool forceRequired)
{
    if (!item || !item->getDefinition())
        return true;
    const std::wstring* text = pendingText(item);
    // An empty text counts as missing, just like no value at all.
    if (!checkRequired(item, text && !text->empty(), message, forceRequired))
        return false;
    const auto* definition = definitionOf<MetaData::LumfStringDefinition>(item);
    // An optional item without a value passes, as there is no text whose length could be wrong.
    if (!definition || !text)
        return true;
    // Counts UTF-16 units as QString does, so a character outside the basic plane, such as an
    // emoji, counts as two.
    const int length = QString::fromStdWString(*text).size();
    const auto& minimum = definition->getMinLength();
    const auto& maximum = definition->getMaxLength();
    // Equal limits get a message of their own: with both at 5, "abc" leads to "exactly 5" instead
    // of "a minimum of 5".
    if (minimum && maximum && *minimum == *maximum) {
        if (length != *minimum) {
            message = translated("Please enter exactly %1 characters").arg(*minimum);
            return false;
        }
        return true;
    }
    if (minimum && length < *minimum) {
        message = translated("Please enter a minimum of %1 characters").arg(*minimum);
        return false;
    }
    if (maximum && length > *maximum) {
        message = translated("Please enter a maximum of %1 characters").arg(*maximum);
        return false;
    }
    return true;
}

} // namespace Libraries::Materials::PropertyTreeView
