/*
 * Shows and edits an optional 32-bit integer through a spin box whose range and step come from the
 * definition. As with the other converters, the item's pending value is what the editor is filled
 * from, what it is read back into and what gets formatted and validated. Unset and 0 are different
 * states, so presence is tested through pointers and optionals, not through the number.
 */
#include <Libraries/Materials/PropertyTreeView/LumfConverters.h>

#include "DefinitionOf.h"

#include <Libraries/Materials/PropertyTree/LumfPropertyEntry.h>

#include <lumf/metadata/PropertyValueParsing.h>

#include <QSpinBox>

#include <limits>

namespace Libraries::Materials::PropertyTreeView {

namespace {

// The pointer leads into the pending value and is stale once setPendingValue has run. Null stands
// for unset or for another type; the item itself must not be null.
const std::int32_t* pendingInt(const LumfPropertyItem* item)
{
    const LumfPropertyValue& value = item->getPendingValue();
    return value ? std::get_if<std::int32_t>(&*value) : nullptr;
}

} // namespace

void LumfIntConverter::loadValue(LumfPropertyItem* item)
{
    loadFromDocument(item);
}

void LumfIntConverter::storeValue(LumfPropertyItem* item)
{
    storeToDocument(item);
}

LumfPropertyValue LumfIntConverter::currentValue(LumfPropertyItem* item)
{
    return copyOfPending(item);
}

bool LumfIntConverter::applyDefaultValue(LumfPropertyItem* item, bool apply)
{
    const auto* definition = definitionOf<MetaData::LumfIntDefinition>(item);
    // An item without an integer definition gives false, and applyDefault is not called.
    return definition && applyDefault(item, definition->getDefaultValue(), apply);
}

std::wstring LumfIntConverter::valueText(LumfPropertyItem* item)
{
    // to_wstring never groups digits.
    const std::int32_t* value = item ? pendingInt(item) : nullptr;
    return value ? std::to_wstring(*value) : std::wstring();
}

QWidget* LumfIntConverter::createEditor(LumfPropertyItem* item, QObject*, const char*)
{
    if (!item)
        return nullptr;
    auto* spinBox = new QSpinBox;
    // Without an integer definition the box keeps Qt's own range of 0 to 99 and a step of 1.
    if (const auto* definition = definitionOf<MetaData::LumfIntDefinition>(item)) {
        // A missing bound opens that side to the full 32-bit range; otherwise Qt's default limits
        // would cut off larger or negative numbers.
        spinBox->setMinimum(
            definition->getMinValue().value_or(std::numeric_limits<std::int32_t>::min()));
        spinBox->setMaximum(
            definition->getMaxValue().value_or(std::numeric_limits<std::int32_t>::max()));
        spinBox->setSingleStep(definition->getStepSize());
        spinBox->setMaximumWidth(80);
    }
    return spinBox;
}

void LumfIntConverter::setEditorData(QWidget* editor, LumfPropertyItem* item)
{
    auto* spinBox = qobject_cast<QSpinBox*>(editor);
    if (!spinBox || !item)
        return;
    const auto* definition = definitionOf<MetaData::LumfIntDefinition>(item);
    // The pending value goes before the default, and 0 is the last resort. Neither fallback is
    // written to the item here.
    if (const std::int32_t* value = pendingInt(item))
        spinBox->setValue(*value);
    else if (definition && definition->getDefault())
        spinBox->setValue(*definition->getDefault());
    else
        spinBox->setValue(0);
}

bool LumfIntConverter::readEditor(QWidget* editor, LumfPropertyItem* item)
{
    auto* spinBox = qobject_cast<QSpinBox*>(editor);
    if (!spinBox || !item)
        return false;
    // Kept as a copy, since the pending value is replaced before the two are compared.
    const LumfPropertyValue before = item->getPendingValue();
    // An emptied field clears the value; value() alone could not tell it from a number.
    if (spinBox->cleanText().isEmpty())
        item->setPendingValue({});
    else
        item->setPendingValue(lumf::LumfPropertyValue(std::int32_t(spinBox->value())));
    return LumfPropertyValue::differs(before, item->getPendingValue());
}

int LumfIntConverter::editorWidth(const QFontMetrics&, int, LumfPropertyItem*)
{
    // Equals the maximum width that createEditor gives the spin box, so the two should change
    // together.
    return 80;
}

bool LumfIntConverter::setValueFromText(
    const std::wstring& text, LumfPropertyItem* item, bool allowEmpty)
{
    if (!acceptsText(item))
        return false;
    const std::optional<std::int32_t> parsed
        = text.empty() ? std::nullopt : lumf::parseIntegerText(text);
    // A parsed 0 passes this test, as the optional is set. Empty text and text that is no integer
    // are left to clearIfAllowed.
    if (!parsed)
        return clearIfAllowed(item, allowEmpty);
    item->setPendingValue(lumf::LumfPropertyValue(*parsed));
    return true;
}

bool LumfIntConverter::validate(LumfPropertyItem* item, QString& message, bool forceRequired)
{
    // A null item passes as valid, and a pending 0 counts as present.
    return !item || checkRequired(item, pendingInt(item) != nullptr, message, forceRequired);
}

} // namespace Libraries::Materials::PropertyTreeView
