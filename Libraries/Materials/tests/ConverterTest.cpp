/*
 * Exercises the property converters on items built by hand. Most checks follow one path: itemFor
 * makes an item from a definition and a pending value, getConverter finds its converter, and the
 * shown text or validation message is compared. Others drive Qt editors, or load from and store to
 * a document through a mapper. Each case builds its own items, so none depends on an earlier one.
 * The cases that create widgets need a running QApplication.
 */
#include "PropertyPanelFixture.h"

#include <Libraries/Materials/MetaData/LumfMetaDataMapper.h>
#include <Libraries/Materials/PropertyTreeView/LumfConverters.h>

#include <gtest/gtest.h>

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QRadioButton>

#include <functional>
#include <memory>

using namespace PropertyPanelFixture;
using namespace Libraries::Materials::PropertyTree;
using namespace Libraries::Materials::PropertyTreeView;

namespace {

// Converts a plain value such as 1.5f into the item's value type, for which {} means that no value
// is held.
LumfPropertyValue value(const lumf::LumfPropertyValue& held)
{
    return held;
}

// Structure definitions need the structure item class, since only that gives access to members().
// Without a mapper argument the item gets a new one that has no document set.
LumfPropertyItemPtr itemFor(const LumfPropertyDefinitionPtr& definition,
    const LumfPropertyValue& pending = {}, MapperPtr mapper = nullptr)
{
    if (!mapper)
        mapper = std::make_shared<LumfMetaDataMapper>();
    LumfPropertyItemPtr item;
    if (auto structure = std::dynamic_pointer_cast<LumfStructureDefinition>(definition))
        item = std::make_shared<LumfPropertyStructure>(structure, mapper, nullptr, 0);
    else
        item = std::make_shared<LumfPropertyItem>(definition, mapper, nullptr, 0);
    item->setPendingValue(pending);
    return item;
}

std::wstring shown(const LumfPropertyItemPtr& item)
{
    return getConverter(item.get())->valueText(item.get());
}

// Folds the result and the message into one string, so a single comparison shows whether
// validation passed and, if not, with which text.
QString failure(const LumfPropertyItemPtr& item)
{
    QString message;
    if (getConverter(item.get())->validate(item.get(), message, false))
        return QStringLiteral("valid");
    return message;
}

// The name labels failures in the trace; the function holds its own expectations and returns
// nothing.
struct ConverterCase {
    const char* name;
    std::function<void()> check;
};

} // namespace

TEST(Converters, OneTableOverTheDataTypes)
{
    const std::vector<ConverterCase> cases = {
        { "String exactly 3 characters",
            [] {
                auto definition = property<LumfStringDefinition>(L"Code");
                // Equal limits select the "exactly" wording instead of the minimum or maximum
                // message.
                definition->setMinLength(3);
                definition->setMaxLength(3);
                EXPECT_EQ(failure(itemFor(definition, value(std::wstring(L"ab")))),
                    QStringLiteral("Please enter exactly 3 characters"));
            } },
        { "String minimum and maximum",
            [] {
                auto definition = property<LumfStringDefinition>(L"Code");
                definition->setMinLength(3);
                // An empty string held as a value is still measured against the minimum, although
                // the definition is not marked as required.
                EXPECT_EQ(failure(itemFor(definition, value(std::wstring()))),
                    QStringLiteral("Please enter a minimum of 3 characters"));
                auto shortOne = property<LumfStringDefinition>(L"Code");
                shortOne->setMaxLength(2);
                EXPECT_EQ(failure(itemFor(shortOne, value(std::wstring(L"abc")))),
                    QStringLiteral("Please enter a maximum of 2 characters"));
                // Without limits or a required mark, an item that holds no value at all is valid.
                EXPECT_EQ(failure(itemFor(property<LumfStringDefinition>(L"Free"))),
                    QStringLiteral("valid"));
            } },
        { "String required and empty",
            [] {
                auto definition = property<LumfStringDefinition>(L"Name");
                definition->setRequired(true);
                // With no length limit set, the required mark alone has to refuse the empty
                // string, and with a message of its own.
                EXPECT_EQ(failure(itemFor(definition, value(std::wstring()))),
                    QStringLiteral("Please enter a value"));
            } },
        { "String editor trims",
            [] {
                auto item = itemFor(property<LumfStringDefinition>(L"Name"));
                QLineEdit editor(QStringLiteral(" x "));
                EXPECT_TRUE(getConverter(item.get())->readEditor(&editor, item.get()));
                EXPECT_EQ(shown(item), L"x");
                // Blanks alone trim to nothing, which removes the pending value rather than
                // storing an empty string.
                editor.setText(QStringLiteral("   "));
                EXPECT_TRUE(getConverter(item.get())->readEditor(&editor, item.get()));
                EXPECT_FALSE(item->getPendingValue());
                // The result reports a change: reading the same blank editor again alters nothing
                // and gives false.
                EXPECT_FALSE(getConverter(item.get())->readEditor(&editor, item.get()));
            } },
        { "Integer from text",
            [] {
                auto item = itemFor(property<LumfIntDefinition>(L"Count"));
                LumfPropertyConverter* converter = getConverter(item.get());
                // A leading blank and a plus sign are accepted but not kept, as the text shown
                // next is the plain number.
                EXPECT_TRUE(converter->setValueFromText(L" +12", item.get(), false));
                EXPECT_EQ(shown(item), L"12");
                EXPECT_TRUE(converter->setValueFromText(L"-7", item.get(), false));
                // Trailing letters, a fraction and 2147483648, one above the largest 32-bit
                // integer, are refused, and each refusal must leave the earlier -7 in place.
                for (const wchar_t* refused : { L"12a", L"1.5", L"2147483648" }) {
                    EXPECT_FALSE(converter->setValueFromText(refused, item.get(), false))
                        << refused;
                    EXPECT_EQ(shown(item), L"-7");
                }
                // With true as the last argument the same unreadable text is accepted, and it
                // clears the value instead of keeping -7.
                EXPECT_TRUE(converter->setValueFromText(L"12a", item.get(), true));
                EXPECT_FALSE(item->getPendingValue());
            } },
        { "Decimal with 3 decimals",
            [] {
                auto definition = property<LumfFloatDefinition>(L"Gloss");
                definition->setDecimals(3);
                auto item = itemFor(definition, value(1.5f));
                EXPECT_EQ(shown(item), L"1.500");
                LumfPropertyConverter* converter = getConverter(item.get());
                // A comma is not taken as the decimal separator, and the refused text leaves 1.500
                // standing.
                EXPECT_FALSE(converter->setValueFromText(L"1,5", item.get(), false));
                EXPECT_EQ(shown(item), L"1.500");
                // Exponent notation is read, yet the value is shown in fixed form with the
                // definition's 3 decimals.
                EXPECT_TRUE(converter->setValueFromText(L"2.5e3", item.get(), false));
                EXPECT_EQ(shown(item), L"2500.000");
            } },
        { "Boolean without value or default checks Not Set",
            [] {
                auto item = itemFor(boolProperty(L"Coated"));
                // Created without a parent widget, so Qt will not delete it and the pointer has to
                // own it.
                std::unique_ptr<QWidget> editor(
                    getConverter(item.get())->createEditor(item.get(), nullptr, nullptr));
                // A failed assertion leaves only this lambda; the remaining cases of the table
                // still run.
                ASSERT_NE(editor, nullptr);
                getConverter(item.get())->setEditorData(editor.get(), item.get());
                // The buttons are reached by their grid position, so this check depends on the
                // editor's layout: row 0, with "Not Set" in column 2.
                auto* grid = qobject_cast<QGridLayout*>(editor->layout());
                const auto button = [grid](int column) {
                    return qobject_cast<QRadioButton*>(grid->itemAtPosition(0, column)->widget());
                };
                EXPECT_FALSE(button(0)->isChecked());
                EXPECT_FALSE(button(1)->isChecked());
                EXPECT_TRUE(button(2)->isChecked());
                EXPECT_EQ(button(2)->text(), QStringLiteral("Not Set"));
                EXPECT_EQ(shown(itemFor(boolProperty(L"Coated"), value(true))), L"Yes");
            } },
        { "Enumeration matches without regard to case",
            [] {
                auto item = itemFor(enumProperty(L"Finish"), value(std::wstring(L"A")));
                // What appears is the text of the matching entry, not the held "A".
                EXPECT_EQ(shown(item), L"Matte finish");
                EXPECT_EQ(failure(item), QStringLiteral("valid"));
                EXPECT_EQ(shown(itemFor(enumProperty(L"Finish"), value(std::wstring(L"b")))), L"");
                // No entries are added to this definition, so the editor has nothing to measure
                // and its width is 0. The converter comes from the other enumeration item, which
                // works because the item to measure is passed separately.
                auto empty = property<LumfEnumerationDefinition>(L"None");
                EXPECT_EQ(getConverter(item.get())
                              ->editorWidth(QFontMetrics(QFont()), 0, itemFor(empty).get()),
                    0);
            } },
        { "Structure line",
            [] {
                // itemFor returns the base pointer, so the cast is needed to reach the members.
                auto structure
                    = std::dynamic_pointer_cast<LumfPropertyStructure>(itemFor(sizeStructure()));
                // Member 1, the height, is left without a value on purpose: the line then omits
                // it, while validation asks for it by name.
                structure->members()[0]->setPendingValue(value(12.5f));
                structure->members()[2]->setPendingValue(value(std::wstring(L"mm")));
                EXPECT_EQ(shown(structure), L"Width  12.50 mm");
                EXPECT_EQ(failure(structure), QStringLiteral("Please enter a value for Height"));
                // Now only the unit is held. It does not count as a value by itself, so the line
                // is empty and the incomplete structure is valid again.
                structure->members()[0]->setPendingValue({});
                EXPECT_EQ(shown(structure), L"");
                EXPECT_EQ(failure(structure), QStringLiteral("valid"));
            } },
        { "DateTime short form",
            [] {
                auto document = std::make_shared<lumf::LumfDocument>("M", "com.orvane.Material");
                // The entry must lie under Meta and General, where this test expects the mapper to
                // find the property.
                child(child(document->root, "Meta"), "General")
                    ->setValue(L"Made", std::wstring(L"2021-03-04T05:06:07"), 3, false);
                auto mapper = std::make_shared<LumfMetaDataMapper>();
                mapper->setDocument(document);
                auto item = itemFor(property<LumfDateTimeDefinition>(L"Made"), {}, mapper);
                // Fetches the date from the document through the mapper; until then the item holds
                // no value, since {} was passed as pending.
                getConverter(item.get())->loadValue(item.get());
                // The short form drops the seconds and the century, which is why the text alone
                // cannot restore the stored date.
                EXPECT_EQ(shown(item), L"3/4/21 5:06 AM");
                // A text that is no date can be held as pending; it is validate that refuses it,
                // with an example of the expected form.
                item->setPendingValue(value(std::wstring(L"no date")));
                EXPECT_EQ(failure(item),
                    QStringLiteral(
                        "Please enter a correct date/time value like \"12/31/00 11:59 PM\""));
            } },
        { "String is the fallback converter",
            [] {
                auto item = itemFor(property<LumfStringDefinition>(L"Name"));
                // The cast checks the converter's class, as the shown text alone would not tell
                // which converter was chosen.
                EXPECT_NE(dynamic_cast<LumfStringConverter*>(getConverter(item.get())), nullptr);
                EXPECT_NE(dynamic_cast<LumfStructureConverter*>(
                              getConverter(itemFor(sizeStructure()).get())),
                    nullptr);
            } },
    };
    for (const ConverterCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        testCase.check();
    }
}

/// Stores read back the document: an unedited date keeps its seconds and
/// century, an edited one is stored from its short form.
TEST(DateTimeConverter, UneditedValueIsStoredExactlyAsLoaded)
{
    // In the edited row the short form has no seconds, so 05:06:07 comes back as 05:06:00, and its
    // year 21 is read as 2021. Rows without an edited text store straight after loading.
    const struct {
        const char* name;
        std::wstring stored;
        std::optional<std::wstring> edited;
        std::wstring expected;
    } cases[] = {
        { "unedited keeps seconds", L"2021-03-04T05:06:07", std::nullopt, L"2021-03-04T05:06:07" },
        { "unedited keeps the century", L"1975-01-02T03:04:05", std::nullopt,
            L"1975-01-02T03:04:05" },
        { "edited is stored from its short form", L"2021-03-04T05:06:07",
            std::wstring(L"3/5/21 5:06 AM"), L"2021-03-05T05:06:00" },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // A new document for each row keeps a date stored by one row out of the next.
        auto document = std::make_shared<lumf::LumfDocument>("M", "com.orvane.Material");
        lumf::LumfDocEntry* general = child(child(document->root, "Meta"), "General");
        // The raw pointer belongs to the document's tree and stays usable because the document
        // lives to the end of the row.
        general->setValue(L"Made", testCase.stored, 3, false);
        auto mapper = std::make_shared<LumfMetaDataMapper>();
        mapper->setDocument(document);
        auto item = itemFor(property<LumfDateTimeDefinition>(L"Made"), {}, mapper);
        LumfPropertyConverter* converter = getConverter(item.get());
        // Loading has to come before the edit, which then replaces the loaded text as a user's
        // input would.
        converter->loadValue(item.get());
        if (testCase.edited)
            item->setPendingValue(value(*testCase.edited));
        converter->storeValue(item.get());
        // Reads the document entry rather than the item, which proves that the store went through
        // the mapper. std::get would throw if the entry no longer held a wide string.
        EXPECT_EQ(std::get<std::wstring>(general->getValue(L"Made")), testCase.expected);
    }
}
