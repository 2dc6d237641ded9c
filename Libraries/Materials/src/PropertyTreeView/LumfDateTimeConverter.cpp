/*
 * Shows and edits a date-time held as ISO text in the document and as a short form in the item's
 * pending value. loadValue turns ISO into the short form and storeValue turns it back; the methods
 * in between, from the line editor to validation, work on the short form alone. A pending value
 * can be unset or an empty text, and the two are kept apart when the value is stored.
 */
#include <Libraries/Materials/PropertyTreeView/LumfConverters.h>

#include "DefinitionOf.h"

#include <Libraries/Materials/PropertyTree/LumfPropertyEntry.h>
#include <Libraries/View/Helpers/DateTimeText.h>

#include <lumf/metadata/PropertyValueParsing.h>

#include <boost/date_time/posix_time/posix_time_io.hpp>
#include <boost/date_time/posix_time/time_formatters.hpp>

#include <QDateTime>
#include <QFontMetrics>
#include <QLineEdit>

namespace Libraries::Materials::PropertyTreeView {

using View::Helpers::dateTimeFromString;
using View::Helpers::dateTimeToString;

namespace {

// Wraps a string as a set value, so an empty string gives a set but empty text, not an unset
// value. Parameters in this file are called value because one called text would hide this
// function.
LumfPropertyValue text(const QString& value)
{
    return lumf::LumfPropertyValue(value.toStdWString());
}

/// The short form of an ISO text; empty when it is no date-time.
QString shortFormOfIso(const std::wstring& iso)
{
    const QDateTime dateTime = QDateTime::fromString(QString::fromStdWString(iso), Qt::ISODate);
    return dateTime.isValid() ? dateTimeToString(dateTime) : QString();
}

QString nowText()
{
    return dateTimeToString(QDateTime::currentDateTime());
}

} // namespace

void LumfDateTimeConverter::loadValue(LumfPropertyItem* item)
{
    if (!item)
        return;
    const LumfPropertyValue stored = item->getValue();
    const std::wstring* iso = stored ? std::get_if<std::wstring>(&*stored) : nullptr;
    // Stored text that is no date-time becomes an empty pending text; a missing value, or one that
    // is not text, becomes unset.
    item->setPendingValue(iso ? text(shortFormOfIso(*iso)) : LumfPropertyValue());
}

void LumfDateTimeConverter::storeValue(LumfPropertyItem* item)
{
    if (!item)
        return;
    const std::wstring* shortText = pendingText(item);
    // An unset pending value clears the stored one, whereas an empty text is written as an empty
    // text further down.
    if (!shortText) {
        item->setValue({});
        return;
    }
    // The short form may lack seconds or the century: an unedited value
    // keeps the document's own text instead of what its short form holds.
    const LumfPropertyValue stored = item->getValue();
    const std::wstring* iso = stored ? std::get_if<std::wstring>(&*stored) : nullptr;
    if (iso) {
        // Compares in the short form because that is what loadValue made pending; the ISO text
        // itself would not match it.
        const QString storedShort = shortFormOfIso(*iso);
        if (!storedShort.isEmpty() && storedShort.toStdWString() == *shortText)
            return;
    }
    const QDateTime dateTime = dateTimeFromString(QString::fromStdWString(*shortText));
    item->setValue(text(dateTime.isValid() ? dateTime.toString(Qt::ISODate) : QString()));
}

LumfPropertyValue LumfDateTimeConverter::currentValue(LumfPropertyItem* item)
{
    return copyOfPending(item);
}

bool LumfDateTimeConverter::applyDefaultValue(LumfPropertyItem* item, bool apply)
{
    const auto* definition = definitionOf<MetaData::LumfDateTimeDefinition>(item);
    if (!definition)
        return false;
    // The clock is read on each call, so the default moves with time. A definition that does not
    // use the current time has an unset default.
    return applyDefault(
        item, definition->getUseCurrentAsDefault() ? text(nowText()) : LumfPropertyValue(), apply);
}

std::wstring LumfDateTimeConverter::valueText(LumfPropertyItem* item)
{
    const std::wstring* value = pendingText(item);
    return value ? *value : std::wstring();
}

QWidget* LumfDateTimeConverter::createEditor(LumfPropertyItem* item, QObject*, const char*)
{
    // Receiver and member stay unused: this editor connects no signal.
    return item ? new QLineEdit : nullptr;
}

void LumfDateTimeConverter::setEditorData(QWidget* editor, LumfPropertyItem* item)
{
    auto* lineEdit = qobject_cast<QLineEdit*>(editor);
    if (!lineEdit || !item)
        return;
    const std::wstring* value = pendingText(item);
    const auto* definition = definitionOf<MetaData::LumfDateTimeDefinition>(item);
    // Empty and unset are treated alike here. The current time is put into the line editor alone;
    // the pending value stays as it was until readEditor runs.
    if (value && !value->empty())
        lineEdit->setText(QString::fromStdWString(*value));
    else if (definition && definition->getUseCurrentAsDefault())
        lineEdit->setText(nowText());
    else
        lineEdit->clear();
}

bool LumfDateTimeConverter::readEditor(QWidget* editor, LumfPropertyItem* item)
{
    return readLineEdit(editor, item);
}

int LumfDateTimeConverter::editorWidth(const QFontMetrics& metrics, int, LumfPropertyItem*)
{
    // The current time serves as a sample of the short form's width.
    return metrics.horizontalAdvance(nowText()) + 10;
}

bool LumfDateTimeConverter::setValueFromText(
    const std::wstring& value, LumfPropertyItem* item, bool allowEmpty)
{
    if (!acceptsText(item))
        return false;
    boost::posix_time::ptime parsed(boost::posix_time::not_a_date_time);
    // Text that cannot be parsed is handled like empty text. The emptiness test comes first, so
    // the parser never sees an empty string.
    if (value.empty() || !lumf::parseDateTime(value, parsed))
        return clearIfAllowed(item, allowEmpty);
    // ISO text is the bridge between the two libraries: boost writes its time as ISO, Qt reads
    // that, and the result becomes the short form that the other methods expect.
    const QDateTime dateTime = QDateTime::fromString(
        QString::fromStdString(boost::posix_time::to_iso_extended_string(parsed)), Qt::ISODate);
    item->setPendingValue(text(dateTime.isValid() ? dateTimeToString(dateTime) : QString()));
    return true;
}

bool LumfDateTimeConverter::validate(LumfPropertyItem* item, QString& message, bool forceRequired)
{
    if (!item)
        return true;
    const std::wstring* value = pendingText(item);
    // Presence is checked before form, so a missing required value gets the message of
    // checkRequired and not the one about a wrong date.
    if (!checkRequired(item, value && !value->empty(), message, forceRequired))
        return false;
    if (value && !value->empty()
        && !dateTimeFromString(QString::fromStdWString(*value)).isValid()) {
        // The sample goes through dateTimeToString, so the message shows the same form that the
        // converter itself writes.
        const QDateTime example(QDate(2000, 12, 31), QTime(23, 59, 59));
        message = translated("Please enter a correct date/time value like \"%1\"")
                      .arg(dateTimeToString(example));
        return false;
    }
    return true;
}

} // namespace Libraries::Materials::PropertyTreeView
