/*
 * Checks how a localizable string binds arguments, renders untranslated or through a translator,
 * and reports errors. A test translator with a small German catalogue records its calls in a
 * shared list, which the fixture empties before each test. Tests can therefore tell what was
 * translated, and in which order, or that the translator was not called at all. The last test
 * covers the exception that carries such a text.
 */
#include <ov/base/LocalizableException.h>
#include <ov/base/LocalizableString.h>

#include <boost/format/exceptions.hpp>
#include <gtest/gtest.h>

#include <locale>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

struct TranslatorCall {
    std::string context;
    std::wstring sourceText;
    std::optional<std::int32_t> pluralCount;
};

std::vector<TranslatorCall> translatorCalls;

// German for a few texts; every other text comes back unchanged, as a
// translation catalogue without an entry would answer.
std::wstring testTranslator(const char* context, const std::wstring& sourceText,
    const std::optional<std::int32_t>& pluralCount)
{
    // Recorded before the lookup, so texts missing from the catalogue are counted too.
    translatorCalls.push_back({ context, sourceText, pluralCount });
    static const std::map<std::pair<std::string, std::wstring>, std::wstring> catalogue = {
        { { "ov::Licence", L"%1% (%2%)" }, L"%1% [%2%]" },
        { { "ov::LicenceState", L"expired" }, L"abgelaufen" },
        { { "ov::Files", L"%n file(s)" }, L"%n Datei(en)" },
    };
    // Context and source text together form the key; the same text under another context is not
    // found.
    const auto entry = catalogue.find({ context, sourceText });
    std::wstring result = entry == catalogue.end() ? sourceText : entry->second;
    if (pluralCount) {
        // Searching from the start again is fine, because the inserted number cannot contain
        // another "%n".
        for (auto position = result.find(L"%n"); position != std::wstring::npos;
             position = result.find(L"%n"))
            result.replace(position, 2, std::to_wstring(*pluralCount));
    }
    return result;
}

// Fails on every call, to show that an exception from a translator passes through translated().
std::wstring throwingTranslator(
    const char*, const std::wstring&, const std::optional<std::int32_t>&)
{
    throw std::logic_error("no catalogue");
}

std::u16string translate(const ov::LocalizableString& text)
{
    return text.translated(testTranslator).text();
}

class LocalizableStringTest : public ::testing::Test {
protected:
    // The list is global and would otherwise still hold the calls of the previous test.
    void SetUp() override { translatorCalls.clear(); }
};

// A user locale that groups digits and writes a decimal comma.
struct GermanNumbers : std::numpunct<wchar_t> {
    wchar_t do_decimal_point() const override { return L','; }
    wchar_t do_thousands_sep() const override { return L'.'; }
    // The character's value is the group size, here 3, so 1234567 would print as 1.234.567.
    std::string do_grouping() const override { return "\3"; }
};

} // namespace

TEST_F(LocalizableStringTest, TextWithoutArgumentsIsNotAFormat)
{
    // With no argument bound, percent signs stay as they are: "100%% sure" keeps both, and "%1%"
    // is not a missing argument.
    for (const char* text : { "100%% sure", "50% off", "see %1% later", "%d" }) {
        const ov::LocalizableString string("ov::Test", text);
        const std::wstring wide(text, text + std::char_traits<char>::length(text));
        EXPECT_EQ(string.untranslated(), wide) << text;
        EXPECT_EQ(translate(string), std::u16string(wide.begin(), wide.end())) << text;
    }
}

TEST_F(LocalizableStringTest, NestedStringIsRenderedWithTheOuterOne)
{
    const auto text = ov::LocalizableString("ov::Licence", "%1% (%2%)")
        % std::wstring(L"2024-01-31") % ov::LocalizableString("ov::LicenceState", "expired");

    EXPECT_EQ(text.untranslated(), L"2024-01-31 (expired)");
    // Rendering the untranslated text must not consult the translator, not even for the nested
    // string.
    EXPECT_TRUE(translatorCalls.empty());

    EXPECT_EQ(translate(text), u"2024-01-31 [abgelaufen]");
    // One call for each string, the outer one first. The date is a plain argument and is not
    // translated.
    ASSERT_EQ(translatorCalls.size(), 2u);
    EXPECT_EQ(translatorCalls[0].context, "ov::Licence");
    EXPECT_EQ(translatorCalls[1].context, "ov::LicenceState");
    EXPECT_EQ(translatorCalls[1].sourceText, L"expired");
}

TEST_F(LocalizableStringTest, ArgumentsAreFixedWhenBoundAndWrittenInTheClassicLocale)
{
    // The locale takes ownership of the facet, so it is not deleted here.
    const std::locale previous
        = std::locale::global(std::locale(std::locale::classic(), new GermanNumbers));
    double value = 1234.5;
    auto text = ov::LocalizableString("ov::Test", "%1% / %2% / %3% / %4%") % value % 1234567 % true
        % L"x";
    // Changed after binding: the rendered text must still show 1234.5.
    value = 0;
    const std::wstring rendered = text.untranslated();
    // Restored before the check, so a failure is reported and later tests run under the usual
    // locale.
    std::locale::global(previous);

    EXPECT_EQ(rendered, L"1234.5 / 1234567 / 1 / x");
}

TEST_F(LocalizableStringTest, CopiesAreIndependent)
{
    const auto original = ov::LocalizableString(L"%1%") % 1;
    auto copy = original;
    // The operator changes its left operand, so the copy now has two arguments for one placeholder
    // and fails to render, while the original keeps its single one.
    copy % 2;
    EXPECT_EQ(original.untranslated(), L"1");
    EXPECT_THROW(copy.untranslated(), boost::io::too_many_args);
}

TEST_F(LocalizableStringTest, PluralCountReplacesEveryPlaceholderUntranslated)
{
    const ov::LocalizableString files("ov::Files", "%n file(s), %n left");
    EXPECT_EQ(ov::with_plural_count(files, 3).untranslated(), L"3 file(s), 3 left");
    EXPECT_EQ(ov::with_plural_count(files, -2).untranslated(), L"-2 file(s), -2 left");
    // with_plural_count returns a new string and leaves its argument without a count.
    EXPECT_EQ(files.untranslated(), L"%n file(s), %n left");

    const ov::LocalizableString catalogued("ov::Files", "%n file(s)");
    // Here the translator puts in the number, which is why it has to receive the count.
    EXPECT_EQ(translate(ov::with_plural_count(catalogued, 7)), u"7 Datei(en)");
    ASSERT_EQ(translatorCalls.size(), 1u);
    EXPECT_EQ(translatorCalls[0].pluralCount, 7);
}

TEST_F(LocalizableStringTest, TextWithoutContextIsNotTranslated)
{
    // One character beyond U+FFFF, which becomes a surrogate pair in the UTF-16 result.
    const std::wstring grinning(1, wchar_t(0x1F600));
    const auto formatted = ov::LocalizableString(L"\u00E9 %1%" + grinning) % 5;
    EXPECT_EQ(formatted.untranslated(), L"\u00E9 5" + grinning);
    EXPECT_EQ(translate(formatted), u"\u00E9 5\U0001F600");

    const auto plural = ov::with_plural_count(ov::LocalizableString(L"%n files"), 2);
    EXPECT_EQ(plural.untranslated(), L"2 files");
    // Without a context the translator is skipped, and with it the step that replaces "%n" in
    // translated text.
    EXPECT_EQ(translate(plural), u"%n files");
    EXPECT_TRUE(translatorCalls.empty());

    std::wostringstream out;
    out << formatted.translated(testTranslator);
    EXPECT_EQ(out.str(), L"\u00E9 5" + grinning);
}

TEST_F(LocalizableStringTest, FormattingErrorsSurfaceWhenRendering)
{
    ov::LocalizableString tooMany("ov::Test", "%1%");
    ov::LocalizableString tooFew("ov::Test", "%1% %2%");
    ov::LocalizableString malformed("ov::Test", "%1% %");
    // Binding never checks the count or the format. The strings are changed in place and fail only
    // when rendered below.
    EXPECT_NO_THROW(tooMany % 1 % 2);
    EXPECT_NO_THROW(tooFew % 1);
    EXPECT_NO_THROW(malformed % 1);

    EXPECT_THROW(tooMany.untranslated(), boost::io::too_many_args);
    EXPECT_THROW(tooFew.untranslated(), boost::io::too_few_args);
    EXPECT_THROW(malformed.untranslated(), boost::io::bad_format_string);
    // The translator returns this text unchanged, so the missing argument shows up on the
    // translated path as well.
    EXPECT_THROW(translate(tooFew), boost::io::too_few_args);
}

TEST_F(LocalizableStringTest, TranslatorAndConversionErrorsReachTheCaller)
{
    EXPECT_THROW(
        ov::LocalizableString("ov::Test", "text").translated(throwingTranslator), std::logic_error);
    // The text is converted when the string is constructed, so a UTF-8 lead byte without its
    // continuation already fails there.
    EXPECT_THROW(ov::LocalizableString("ov::Test", "bad \xC3"), std::range_error);
}

TEST_F(LocalizableStringTest, ExceptionsCarryTheirTextForTranslationWhereShown)
{
    const ov::LocalizableException exception(
        ov::LocalizableString("ov::Licence", "%1% (%2%)") % 5 % "x");
    const ov::LocalizableException copy = exception;
    EXPECT_EQ(std::string(copy.what()), "5 (x)");
    // Copies share one text object, so copying the exception does not copy the text.
    EXPECT_EQ(&copy.text(), &exception.text());
    // what() gives the untranslated form with round brackets; the catalogue entry has square ones.
    EXPECT_EQ(translate(copy.text()), u"5 [x]");
    try {
        // Caught through the standard base class, the exception must still give its message.
        throw copy;
    } catch (const std::exception& caught) {
        EXPECT_EQ(std::string(caught.what()), "5 (x)");
    }
}
