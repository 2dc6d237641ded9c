/*
 * Shows and edits an optional bool through three radio buttons: true, false and "Not Set". The
 * item's pending value is the state the methods share: readEditor and setValueFromText write it,
 * valueText, setEditorData and validate read it, and loading, storing and defaults go through
 * helpers common to the converters. The editor keeps no list of its buttons; they are found again
 * by their place in the grid, so createEditor and buttonsOf have to agree on the layout.
 */
#include <Libraries/Materials/PropertyTreeView/LumfConverters.h>

#include "DefinitionOf.h"

#include <Libraries/Materials/PropertyTree/LumfPropertyEntry.h>
#include <Libraries/View/Helpers/GridBuilders.h>
#include <Libraries/View/Widgets/TreeViewEditorWidget.h>

#include <lumf/metadata/PropertyValueParsing.h>

#include <QFontMetrics>
#include <QGridLayout>
#include <QRadioButton>

#include <array>

namespace Libraries::Materials::PropertyTreeView {

namespace {

// Dereferences item unchecked, so callers test it first. A value of another type counts as unset.
std::optional<bool> pendingBool(const LumfPropertyItem* item)
{
    const LumfPropertyValue& value = item->getPendingValue();
    if (value && std::holds_alternative<bool>(*value))
        return std::get<bool>(*value);
    return std::nullopt;
}

/// The true, false and "Not Set" buttons of an editor, or nulls.
std::array<QRadioButton*, 3> buttonsOf(QWidget* editor)
{
    // Value-initialized, so the buttons are null when the editor is null or has no grid layout.
    // Callers test the three pointers before they use them.
    std::array<QRadioButton*, 3> buttons {};
    auto* grid = editor ? qobject_cast<QGridLayout*>(editor->layout()) : nullptr;
    if (!grid)
        return buttons;
    for (int column = 0; column < 3; ++column) {
        QLayoutItem* cell = grid->itemAtPosition(0, column);
        buttons[column] = cell ? qobject_cast<QRadioButton*>(cell->widget()) : nullptr;
    }
    return buttons;
}

} // namespace

void LumfBoolConverter::loadValue(LumfPropertyItem* item)
{
    loadFromDocument(item);
}

void LumfBoolConverter::storeValue(LumfPropertyItem* item)
{
    storeToDocument(item);
}

LumfPropertyValue LumfBoolConverter::currentValue(LumfPropertyItem* item)
{
    return copyOfPending(item);
}

bool LumfBoolConverter::applyDefaultValue(LumfPropertyItem* item, bool apply)
{
    // Without a bool definition the result is false and applyDefault is not called.
    const auto* definition = definitionOf<MetaData::LumfBoolDefinition>(item);
    return definition && applyDefault(item, definition->getDefaultValue(), apply);
}

std::wstring LumfBoolConverter::valueText(LumfPropertyItem* item)
{
    const auto* definition = definitionOf<MetaData::LumfBoolDefinition>(item);
    // An unset value stays apart from false here: it gives an empty text, while false gives the
    // definition's false text.
    const std::optional<bool> value = item ? pendingBool(item) : std::nullopt;
    if (!definition || !value)
        return {};
    return *value ? definition->getTrueText() : definition->getFalseText();
}

QWidget* LumfBoolConverter::createEditor(
    LumfPropertyItem* item, QObject* receiver, const char* member)
{
    const auto* definition = definitionOf<MetaData::LumfBoolDefinition>(item);
    if (!definition)
        return nullptr;
    auto* editor = new View::Widgets::TreeViewEditorWidget;
    auto* grid = new QGridLayout(editor);
    grid->setContentsMargins(4, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    // The empty fourth column takes the surplus width, which keeps the buttons together at the
    // left.
    grid->setColumnStretch(3, 1);
    const QString texts[] = { QString::fromStdWString(definition->getTrueText()),
        QString::fromStdWString(definition->getFalseText()), translated("Not Set") };
    // The column is the meaning of a button: 0 is true, 1 is false, 2 is "Not Set". setEditorData
    // and readEditor rely on this order.
    for (int column = 0; column < 3; ++column) {
        QRadioButton* button = View::Helpers::addRadioButton(texts[column], grid, 0, column, 1);
        if (receiver && member)
            connect(button, SIGNAL(clicked(bool)), receiver, member);
    }
    return editor;
}

void LumfBoolConverter::setEditorData(QWidget* editor, LumfPropertyItem* item)
{
    const std::array<QRadioButton*, 3> buttons = buttonsOf(editor);
    if (!item || !buttons[0] || !buttons[1] || !buttons[2])
        return;
    // The default is shown but not made pending. With nothing pending and a default of false,
    // button 1 gets checked, and the item changes when readEditor runs.
    std::optional<bool> value = pendingBool(item);
    if (const auto* definition = definitionOf<MetaData::LumfBoolDefinition>(item);
        !value && definition)
        value = definition->getDefault();
    // Checking a radio button also unchecks its sibling, so all three are silenced while the value
    // is loaded, not just the one being checked.
    for (QRadioButton* button : buttons)
        button->blockSignals(true);
    if (value)
        buttons[*value ? 0 : 1]->setChecked(true);
    else
        buttons[2]->setChecked(true);
    for (QRadioButton* button : buttons)
        button->blockSignals(false);
}

bool LumfBoolConverter::readEditor(QWidget* editor, LumfPropertyItem* item)
{
    const std::array<QRadioButton*, 3> buttons = buttonsOf(editor);
    if (!item || !buttons[0] || !buttons[1] || !buttons[2])
        return false;
    // A copy, taken before the pending value is overwritten, so that the result can tell whether
    // the editor changed anything.
    const LumfPropertyValue before = item->getPendingValue();
    if (buttons[0]->isChecked())
        item->setPendingValue(lumf::LumfPropertyValue(true));
    else if (buttons[1]->isChecked())
        item->setPendingValue(lumf::LumfPropertyValue(false));
    else
        item->setPendingValue({});
    return LumfPropertyValue::differs(before, item->getPendingValue());
}

int LumfBoolConverter::editorWidth(const QFontMetrics& metrics, int, LumfPropertyItem* item)
{
    const auto* definition = definitionOf<MetaData::LumfBoolDefinition>(item);
    if (!definition)
        return 0;
    // The width follows the same three texts that createEditor puts on the buttons, plus a fixed
    // allowance in pixels.
    return metrics.horizontalAdvance(QString::fromStdWString(definition->getTrueText()))
        + metrics.horizontalAdvance(QString::fromStdWString(definition->getFalseText()))
        + metrics.horizontalAdvance(translated("Not Set")) + 110;
}

bool LumfBoolConverter::setValueFromText(
    const std::wstring& text, LumfPropertyItem* item, bool allowEmpty)
{
    if (!acceptsText(item))
        return false;
    // Empty text is a request to clear the value and never reaches the parser.
    if (text.empty())
        return clearIfAllowed(item, allowEmpty);
    item->setPendingValue(lumf::parseValue(text, L"Boolean"));
    return true;
}

bool LumfBoolConverter::validate(LumfPropertyItem* item, QString& message, bool forceRequired)
{
    // The test is for presence, not truth, so a pending false meets a required property.
    return !item || checkRequired(item, pendingBool(item).has_value(), message, forceRequired);
}

} // namespace Libraries::Materials::PropertyTreeView
