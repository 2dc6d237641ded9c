/*
 * Moves property values between an item's stored value, its pending value and a line edit, and
 * picks the converter that suits an item. Edits change the pending value; storeToDocument later
 * copies it into the stored value, and loadFromDocument goes the other way. getConverter chooses
 * by the data type in the item's definition and returns shared instances, so a converter must not
 * remember anything about a single item between calls.
 */
#include <Libraries/Materials/PropertyTreeView/LumfConverters.h>

#include <Libraries/Materials/PropertyTree/LumfPropertyEntry.h>

#include <QCoreApplication>
#include <QLineEdit>

namespace Libraries::Materials::PropertyTreeView {

LumfPropertyConverter::~LumfPropertyConverter() = default;

void LumfPropertyConverter::loadFromDocument(LumfPropertyItem* item)
{
    if (item)
        item->setPendingValue(item->getValue());
}

void LumfPropertyConverter::storeToDocument(LumfPropertyItem* item)
{
    if (item)
        item->setValue(LumfPropertyValue(item->getPendingValue()));
}

LumfPropertyValue LumfPropertyConverter::copyOfPending(const LumfPropertyItem* item)
{
    return item ? item->getPendingValue() : LumfPropertyValue();
}

QString LumfPropertyConverter::translated(const char* text) const
{
    return QCoreApplication::translate(metaObject()->className(), text);
}

bool LumfPropertyConverter::applyDefault(
    LumfPropertyItem* item, const LumfPropertyValue& defaultValue, bool apply)
{
    // Compared before the assignment, because afterwards both values would be equal. With apply
    // false the call is a pure query, which the adapter uses to decide whether a question is
    // needed.
    const bool differs = LumfPropertyValue::differs(defaultValue, item->getPendingValue());
    if (apply)
        item->setPendingValue(defaultValue);
    return differs;
}

bool LumfPropertyConverter::isRequired(const LumfPropertyItem* item, bool forceRequired)
{
    return forceRequired || (item->getDefinition() && item->getDefinition()->getRequired() == true);
}

bool LumfPropertyConverter::checkRequired(
    const LumfPropertyItem* item, bool hasValue, QString& message, bool forceRequired) const
{
    if (hasValue || !isRequired(item, forceRequired))
        return true;
    message = translated("Please enter a value");
    return false;
}

bool LumfPropertyConverter::readLineEdit(QWidget* editor, LumfPropertyItem* item)
{
    auto* lineEdit = qobject_cast<QLineEdit*>(editor);
    if (!lineEdit || !item)
        return false;
    const LumfPropertyValue before = item->getPendingValue();
    // Trimming comes first, so input of blanks alone counts as empty and clears the value.
    const std::wstring text = lineEdit->text().trimmed().toStdWString();
    if (text.empty()) {
        item->setPendingValue({});
        // No value and an empty text count as the same state. Clearing a field that held "abc" or
        // a number reports a change, while clearing one that held nothing or "" does not.
        const std::wstring* oldText = before && std::holds_alternative<std::wstring>(*before)
            ? &std::get<std::wstring>(*before)
            : nullptr;
        if (!before || (oldText && oldText->empty()))
            return false;
        return true;
    }
    item->setPendingValue(lumf::LumfPropertyValue(text));
    return LumfPropertyValue::differs(before, item->getPendingValue());
}

bool LumfPropertyConverter::acceptsText(const LumfPropertyItem* item)
{
    // Compares with false, so an item is refused only when its definition explicitly forbids
    // editing.
    return item && item->getDefinition() && item->getDefinition()->getEditable() != false;
}

bool LumfPropertyConverter::clearIfAllowed(LumfPropertyItem* item, bool allowEmpty)
{
    if (!allowEmpty)
        return false;
    item->setPendingValue({});
    return true;
}

// Returns null for a missing item, a missing value or a value of another type. The result points
// at the pending value instead of copying it, so do not keep it across setPendingValue.
const std::wstring* pendingText(const LumfPropertyItem* item)
{
    if (!item)
        return nullptr;
    const LumfPropertyValue& value = item->getPendingValue();
    return value ? std::get_if<std::wstring>(&*value) : nullptr;
}

namespace {

// Storage behind getConverter, which returns addresses of these members; callers must not delete
// them.
struct Converters {
    LumfStringConverter string;
    LumfDateTimeConverter dateTime;
    LumfBoolConverter boolean;
    LumfIntConverter integer;
    LumfFloatConverter decimal;
    LumfEnumerationConverter enumeration;
    LumfStructureConverter structure;
};

} // namespace

LumfPropertyConverter* getConverter(const LumfPropertyItem* item)
{
    // Made all at once on the first call, in member order; they live until
    // the process ends.
    static Converters converters;
    // An item without a definition does not fail here: it gets a type number like any other, and a
    // number without a case ends at the string converter.
    const int dataType = item && item->getDefinition() ? item->getDefinition()->getDataType() : 0;
    switch (dataType) {
    case MetaData::DataType::DateTime:
        return &converters.dateTime;
    case MetaData::DataType::Boolean:
        return &converters.boolean;
    case MetaData::DataType::Integer:
        return &converters.integer;
    case MetaData::DataType::Decimal:
        return &converters.decimal;
    case MetaData::DataType::Enumeration:
        return &converters.enumeration;
    case MetaData::DataType::Structure:
        return &converters.structure;
    default:
        return &converters.string;
    }
}

} // namespace Libraries::Materials::PropertyTreeView
