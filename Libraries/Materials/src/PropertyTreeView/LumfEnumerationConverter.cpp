/*
 * Lets the user choose one of a definition's values in a combo box. The pending value holds the
 * LUMF text of the choice, while the tree and the combo box show its display name; matchingValue
 * leads from one to the other. Entry 0 of the combo box is blank and stands for unset, so the
 * value at position k sits at entry k + 1, an offset that createEditor, setEditorData and
 * readEditor share.
 */
#include <Libraries/Materials/PropertyTreeView/LumfConverters.h>

#include "DefinitionOf.h"

#include <Libraries/Materials/PropertyTree/LumfPropertyEntry.h>
#include <Libraries/View/Widgets/TreeViewEditorWidget.h>

#include <lumf/metadata/PropertyValueParsing.h>

#include <QComboBox>
#include <QFontMetrics>
#include <QMetaType>
#include <QSignalBlocker>

#include <algorithm>

// Lets QVariant::fromValue in createEditor carry these pointers. The macro specializes a Qt
// template, so it stands outside the namespaces.
Q_DECLARE_METATYPE(Libraries::Materials::MetaData::LumfEnumerationValuePtr)

namespace Libraries::Materials::PropertyTreeView {

namespace {

/// The position of the first value the text matches without regard to case.
std::optional<std::size_t> matchingValue(
    const MetaData::LumfEnumerationDefinition& definition, const std::wstring& text)
{
    // Both sides are upper-cased: with the values "Red" and "Green", the text "green" gives
    // position 1. Where two values differ in case alone, the first one wins.
    const QString wanted = QString::fromStdWString(text).toUpper();
    const auto& values = definition.getValues();
    for (std::size_t k = 0; k < values.size(); ++k)
        if (QString::fromStdWString(values[k]->getLumfValue()).toUpper() == wanted)
            return k;
    return std::nullopt;
}

int registerValueType()
{
    // The static local makes the registration run once, however many editors are created.
    static const int type
        = qRegisterMetaType<MetaData::LumfEnumerationValuePtr>("LumfEnumerationValuePtr");
    return type;
}

} // namespace

void LumfEnumerationConverter::loadValue(LumfPropertyItem* item)
{
    loadFromDocument(item);
}

void LumfEnumerationConverter::storeValue(LumfPropertyItem* item)
{
    storeToDocument(item);
}

LumfPropertyValue LumfEnumerationConverter::currentValue(LumfPropertyItem* item)
{
    return copyOfPending(item);
}

bool LumfEnumerationConverter::applyDefaultValue(LumfPropertyItem* item, bool apply)
{
    const auto* definition = definitionOf<MetaData::LumfEnumerationDefinition>(item);
    return definition && applyDefault(item, definition->getDefaultValue(), apply);
}

std::wstring LumfEnumerationConverter::valueText(LumfPropertyItem* item)
{
    const auto* definition = definitionOf<MetaData::LumfEnumerationDefinition>(item);
    const std::wstring* text = pendingText(item);
    if (!definition || !text)
        return {};
    // Text that matches none of the values is shown as empty, just like an unset value.
    const std::optional<std::size_t> k = matchingValue(*definition, *text);
    return k ? definition->getValues()[*k]->getDisplayName() : std::wstring();
}

QWidget* LumfEnumerationConverter::createEditor(
    LumfPropertyItem* item, QObject* receiver, const char* member)
{
    if (!item)
        return nullptr;
    registerValueType();
    auto* comboBox = new QComboBox;
    if (const auto* definition = definitionOf<MetaData::LumfEnumerationDefinition>(item)) {
        // The blank entry has to come first, as it shifts the values to entry 1 and up.
        comboBox->addItem(QString());
        for (const MetaData::LumfEnumerationValuePtr& value : definition->getValues())
            comboBox->addItem(
                QString::fromStdWString(value->getDisplayName()), QVariant::fromValue(value));
    }
    // Index -1 marks the box as fresh; setEditorData reads it to decide about the popup. Adding
    // the first entry has moved the index to 0, so it is set back here.
    comboBox->setCurrentIndex(-1);
    // Connected after filling, so the index changes above do not reach the receiver.
    if (receiver && member)
        connect(comboBox, SIGNAL(currentIndexChanged(int)), receiver, member);
    return comboBox;
}

void LumfEnumerationConverter::setEditorData(QWidget* editor, LumfPropertyItem* item)
{
    auto* comboBox = qobject_cast<QComboBox*>(editor);
    if (!comboBox || !item)
        return;
    // A fresh combo box that stands alone in the tree opens at once, so a
    // single click on the value shows the choices.
    const bool standAlone = comboBox->currentIndex() < 0
        && !qobject_cast<View::Widgets::TreeViewEditorWidget*>(comboBox->parentWidget());
    if (const auto* definition = definitionOf<MetaData::LumfEnumerationDefinition>(item)) {
        const std::wstring* text = pendingText(item);
        std::optional<std::size_t> k;
        // The default is used when nothing is pending. Pending text without a match selects the
        // blank entry, not the default.
        if (text)
            k = matchingValue(*definition, *text);
        else if (definition->getDefault())
            k = matchingValue(*definition, *definition->getDefault());
        // Loading a value is not an edit, so the receiver must not hear of it. The blocker ends
        // with this block, before the popup opens.
        const QSignalBlocker blocker(comboBox);
        comboBox->setCurrentIndex(k ? static_cast<int>(*k) + 1 : 0);
    }
    if (standAlone)
        comboBox->showPopup();
}

bool LumfEnumerationConverter::readEditor(QWidget* editor, LumfPropertyItem* item)
{
    auto* comboBox = qobject_cast<QComboBox*>(editor);
    const auto* definition = definitionOf<MetaData::LumfEnumerationDefinition>(item);
    // A definition implies an item, because definitionOf gives null for a null item; item needs no
    // test of its own.
    if (!comboBox || !definition)
        return false;
    const LumfPropertyValue before = item->getPendingValue();
    const int index = comboBox->currentIndex();
    const auto& values = definition->getValues();
    // Entry 2 reads values[1]. The blank entry 0 and the index -1 of a box without a selection
    // fall outside the range and clear the value.
    if (index >= 1 && index <= static_cast<int>(values.size()))
        item->setPendingValue(lumf::LumfPropertyValue(values[index - 1]->getLumfValue()));
    else
        item->setPendingValue({});
    return LumfPropertyValue::differs(before, item->getPendingValue());
}

int LumfEnumerationConverter::editorWidth(const QFontMetrics& metrics, int, LumfPropertyItem* item)
{
    const auto* definition = definitionOf<MetaData::LumfEnumerationDefinition>(item);
    if (!definition || definition->getValues().empty())
        return 0;
    // Measures display names, which is what the box shows, not the LUMF texts.
    int widest = 0;
    for (const MetaData::LumfEnumerationValuePtr& value : definition->getValues())
        widest = std::max(
            widest, metrics.horizontalAdvance(QString::fromStdWString(value->getDisplayName())));
    return widest + 30;
}

bool LumfEnumerationConverter::setValueFromText(
    const std::wstring& text, LumfPropertyItem* item, bool allowEmpty)
{
    if (!acceptsText(item))
        return false;
    const auto* definition = definitionOf<MetaData::LumfEnumerationDefinition>(item);
    // Matching ignores case, yet the given text itself is passed on, not the spelling in the
    // definition. Later lookups ignore case too, so they still find the value.
    if (!text.empty() && definition && matchingValue(*definition, text)) {
        item->setPendingValue(lumf::parseValue(text, L"String"));
        return true;
    }
    // Reached for empty text, for text without a match and for an item without an enumeration
    // definition.
    return clearIfAllowed(item, allowEmpty);
}

bool LumfEnumerationConverter::validate(
    LumfPropertyItem* item, QString& message, bool forceRequired)
{
    if (!item)
        return true;
    const auto* definition = definitionOf<MetaData::LumfEnumerationDefinition>(item);
    const std::wstring* text = pendingText(item);
    // Text that matches none of the values counts as missing, so checkRequired decides about it as
    // it does for an unset value.
    const bool matches = definition && text && matchingValue(*definition, *text);
    return checkRequired(item, matches, message, forceRequired);
}

} // namespace Libraries::Materials::PropertyTreeView
