/*
 * Shows and edits an optional float through a double spin box whose decimals, range and step come
 * from the definition. The item's pending value links the steps: it is put into the spin box by
 * setEditorData, taken back by readEditor, or set from text, and then formatted or validated.
 * Unset is kept apart from 0.0 throughout, which is why the methods test pointers and optionals
 * and not the number.
 */
#include <Libraries/Materials/PropertyTreeView/LumfConverters.h>

#include "DefinitionOf.h"

#include <Libraries/Materials/PropertyTree/LumfPropertyEntry.h>

#include <lumf/metadata/PropertyValueParsing.h>

#include <QDoubleSpinBox>

#include <iomanip>
#include <limits>
#include <locale>
#include <sstream>

namespace Libraries::Materials::PropertyTreeView {

namespace {

// Points into the item's pending value, so the result must not be used after setPendingValue. Item
// must not be null.
const float* pendingFloat(const LumfPropertyItem* item)
{
    const LumfPropertyValue& value = item->getPendingValue();
    return value ? std::get_if<float>(&*value) : nullptr;
}

} // namespace

void LumfFloatConverter::loadValue(LumfPropertyItem* item)
{
    loadFromDocument(item);
}

void LumfFloatConverter::storeValue(LumfPropertyItem* item)
{
    storeToDocument(item);
}

LumfPropertyValue LumfFloatConverter::currentValue(LumfPropertyItem* item)
{
    return copyOfPending(item);
}

bool LumfFloatConverter::applyDefaultValue(LumfPropertyItem* item, bool apply)
{
    const auto* definition = definitionOf<MetaData::LumfFloatDefinition>(item);
    return definition && applyDefault(item, definition->getDefaultValue(), apply);
}

std::wstring LumfFloatConverter::valueText(LumfPropertyItem* item)
{
    const auto* definition = definitionOf<MetaData::LumfFloatDefinition>(item);
    // A definition implies a non-null item, so this one test also guards pendingFloat.
    const float* value = definition ? pendingFloat(item) : nullptr;
    if (!value)
        return {};
    // "%.*f" in the classic locale, whatever the program's locale.
    std::wostringstream text;
    text.imbue(std::locale::classic());
    // With two decimals, 1.5 becomes "1.50"; std::fixed makes the precision count digits after the
    // point.
    text << std::fixed << std::setprecision(definition->getDecimals())
         << static_cast<double>(*value);
    return text.str();
}

QWidget* LumfFloatConverter::createEditor(LumfPropertyItem* item, QObject*, const char*)
{
    if (!item)
        return nullptr;
    auto* spinBox = new QDoubleSpinBox;
    if (const auto* definition = definitionOf<MetaData::LumfFloatDefinition>(item)) {
        // Decimals first: the range is rounded to them.
        spinBox->setDecimals(definition->getDecimals());
        // lowest() is the most negative float; min() would be the smallest positive one and would
        // shut out zero and negative values.
        spinBox->setMinimum(
            definition->getMinValue().value_or(std::numeric_limits<float>::lowest()));
        spinBox->setMaximum(definition->getMaxValue().value_or(std::numeric_limits<float>::max()));
        spinBox->setSingleStep(definition->getStepSize());
        spinBox->setMaximumWidth(80);
    }
    return spinBox;
}

void LumfFloatConverter::setEditorData(QWidget* editor, LumfPropertyItem* item)
{
    auto* spinBox = qobject_cast<QDoubleSpinBox*>(editor);
    if (!spinBox || !item)
        return;
    const auto* definition = definitionOf<MetaData::LumfFloatDefinition>(item);
    // The spin box rounds to its decimals and clamps to its range, so it can show a number
    // slightly different from the pending one.
    if (const float* value = pendingFloat(item))
        spinBox->setValue(*value);
    else if (definition && definition->getDefault())
        spinBox->setValue(*definition->getDefault());
    else
        spinBox->setValue(0.0);
}

bool LumfFloatConverter::readEditor(QWidget* editor, LumfPropertyItem* item)
{
    auto* spinBox = qobject_cast<QDoubleSpinBox*>(editor);
    if (!spinBox || !item)
        return false;
    const LumfPropertyValue before = item->getPendingValue();
    // The text is tested because value() returns a number even when the field has been emptied; an
    // empty field means unset.
    if (spinBox->cleanText().isEmpty())
        item->setPendingValue({});
    else
        item->setPendingValue(lumf::LumfPropertyValue(static_cast<float>(spinBox->value())));
    return LumfPropertyValue::differs(before, item->getPendingValue());
}

int LumfFloatConverter::editorWidth(const QFontMetrics&, int, LumfPropertyItem*)
{
    return 80;
}

bool LumfFloatConverter::setValueFromText(
    const std::wstring& text, LumfPropertyItem* item, bool allowEmpty)
{
    if (!acceptsText(item))
        return false;
    const std::optional<float> parsed = text.empty() ? std::nullopt : lumf::parseDecimalText(text);
    // Tests whether parsing gave a number, not the number itself, so "0" is stored and not
    // cleared. Empty and unreadable text both end here.
    if (!parsed)
        return clearIfAllowed(item, allowEmpty);
    item->setPendingValue(lumf::LumfPropertyValue(*parsed));
    return true;
}

bool LumfFloatConverter::validate(LumfPropertyItem* item, QString& message, bool forceRequired)
{
    // The null test comes first because pendingFloat dereferences the item. A pending 0.0 counts
    // as present.
    return !item || checkRequired(item, pendingFloat(item) != nullptr, message, forceRequired);
}

} // namespace Libraries::Materials::PropertyTreeView
