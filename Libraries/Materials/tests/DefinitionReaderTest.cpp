/*
 * Writes small definition documents to disk, reads them back through LumfMetaDataDefinitionsReader
 * and checks both the sets produced and the errors recorded. The reader does not throw for a bad
 * document: it keeps its errors in a list, so tests look at the returned set and that list side by
 * side. The fixture ties the two together by remembering the path of the last file, since recorded
 * errors begin with the path. Wherever a test compares the full error list, an extra or reordered
 * message fails it just as a missing one does.
 */
#include "DefinitionFiles.h"

#include <Libraries/Materials/MetaData/LumfDependencies.h>
#include <Libraries/Materials/MetaData/LumfMetaDataDefinitionsReader.h>

#include <TestTools.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace Libraries::Materials::MetaData;
using definition_files::describeAll;
using definition_files::document;

namespace {

/// Reads definition files written into a scratch folder.
class DefinitionReader : public ::testing::Test {
protected:
    // Calls without a name overwrite the same "set.xml", so errors from several such reads in one
    // test all carry the same path and can be compared through formatError.
    LumfMetaDataDefinitionsPtr read(const std::string& content, const std::string& name = "set.xml")
    {
        // Kept because formatError builds its expected text from it; a test that reads under
        // another name shifts what formatError yields from then on.
        m_path = m_scratch / name;
        definition_files::write(m_path, content);
        return m_reader.readFile(m_path);
    }
    // The list grows over the reads of one reader: three broken documents in a row leave three
    // entries, in reading order.
    std::vector<std::string> errors() const { return describeAll(m_reader.getErrors()); }
    /// What a format error of the file last read looks like.
    std::string formatError(const std::string& detail) const
    {
        // Must produce the same "<path>|<detail>" layout as definition_files::describe, or no
        // comparison with errors() could match.
        return m_path.string() + "|" + detail;
    }

    // Depth-first search: the group's own properties come before its subgroups. A property with
    // the right ID but another type gives null, so a successful find also proves which definition
    // class the reader chose for the data type.
    template <typename Definition>
    std::shared_ptr<Definition> find(const LumfGroupDefinition& group, const std::wstring& id) const
    {
        for (const auto& property : group.getProperties()) {
            if (property->getId() == id)
                return std::dynamic_pointer_cast<Definition>(property);
        }
        // A null from one subgroup only means "not here", so the search moves on to the next
        // sibling.
        for (const auto& subgroup : group.getGroups()) {
            if (auto found = find<Definition>(*subgroup, id))
                return found;
        }
        return nullptr;
    }

    MIRAVEL::utils::test::ScratchFolder m_scratch;
    // A new fixture object is built for each test, so its error list starts empty.
    LumfMetaDataDefinitionsReader m_reader;
    std::filesystem::path m_path;
};

} // namespace

// Covers the accepted spellings together: blanks around node path parts, a signed exponent number,
// a lower-case data type and dedicated properties that point at a property and at a list.
TEST_F(DefinitionReader, GoodFileGivesItsDefinitions)
{
    const auto set = read(document(R"(
  <Properties>
    <Group ID="G" DisplayName="General" LumfNode=" Meta / General ">
      <Property ID="D" DataType="Decimal" Decimals="3" MinValue="+1e-1" LumfProperty="d"/>
      <Property ID="E" DataType="Enumeration" DefaultValue="b">
        <Value DisplayName="A" LumfValue="a"/><Value DisplayName="B" LumfValue="b"/>
      </Property>
    </Group>
    <Group ID="DP" LumfNode="Approval">
      <Property ID="Ok" DataType="boolean" LumfProperty="Approved"/>
    </Group>
    <List ID="L" LumfNode="Subs"><ListItem><Property ID="Name"/></ListItem></List>
  </Properties>
  <DedicatedProperties><Approved ID="Ok"/><SubMaterialsList ID="L"/></DedicatedProperties>)"));
    // Stops here on failure, because the lines below dereference the set.
    ASSERT_TRUE(set);
    EXPECT_EQ(errors(), std::vector<std::string>());
    EXPECT_EQ(set->getId(), L"S");
    EXPECT_EQ(set->getDisplayName(), L"Set");
    EXPECT_EQ(set->getLumfNode(), "Meta");
    EXPECT_EQ(set->getXmlNode(), L"Meta");
    // The document declares "UTF-8"; the set reports the encoding in lower case.
    EXPECT_EQ(set->getXmlEncoding(), L"utf-8");
    EXPECT_EQ(set->getSourcePath(), m_path.wstring());
    EXPECT_NE(set->getXmlText().find("LumfMetaDataDefinitions"), std::string::npos);

    const auto& root = *set->getRootGroup();
    ASSERT_EQ(root.getGroups().size(), 2u);
    // " Meta / General " is split at the slash and the blanks around each part are dropped, giving
    // the two parts "Meta" and "General".
    EXPECT_EQ(*root.getGroups()[0]->getLumfNode(), (NodePath { "Meta", "General" }));
    const auto decimal = find<LumfFloatDefinition>(root, L"D");
    ASSERT_TRUE(decimal);
    EXPECT_EQ(decimal->getDecimals(), 3);
    // "+1e-1" shows that a leading plus and an exponent are both accepted: 1 times 10 to the power
    // -1 gives 0.1.
    EXPECT_EQ(decimal->getMinValue(), std::optional<float>(0.1f));
    // D states no LumfNode of its own, so it takes the node of the group around it.
    EXPECT_EQ(*decimal->getLumfNode(), (NodePath { "Meta", "General" }));
    // No attribute mentions searching, so this is the value a property has when nothing is stated.
    EXPECT_TRUE(decimal->isSearchable());
    const auto enumeration = find<LumfEnumerationDefinition>(root, L"E");
    ASSERT_TRUE(enumeration);
    // The default is held as the LumfValue "b", not as the display name "B".
    EXPECT_EQ(enumeration->getDefault(), std::optional<std::wstring>(L"b"));

    const lumf::MetaDataProperty approved(lumf::EMetaDataPropertyBase::Approved);
    EXPECT_EQ(set->getDedicatedProperty(approved), find<LumfBoolDefinition>(root, L"Ok"));
    // The comparison above would also hold if both sides were null, so the lookup is checked to
    // have found something.
    EXPECT_NE(set->getDedicatedProperty(approved), nullptr);
    // L is a list, not a property: the lookup gives null for it, yet its entry still counts among
    // the two dedicated properties below.
    EXPECT_EQ(set->getDedicatedProperty(
                  lumf::MetaDataProperty(lumf::EMetaDataPropertyBase::SubMaterialsList)),
        nullptr);
    EXPECT_EQ(set->getDedicatedProperties().size(), 2u);
}

// Each snippet holds one mistake, and the set must still come back. A mistake in one attribute or
// definition therefore costs a message, not the whole file.
TEST_F(DefinitionReader, FormatErrorsAreRecordedAndReadingGoesOn)
{
    // The snippet is placed inside a Properties element; the details are the messages expected
    // from it, without the path and in the order recorded.
    struct Case {
        std::string snippet;
        std::vector<std::string> details;
    };
    // Some snippets also hold a value that must pass: " +-5" and "1e3" raise nothing, while "5 "
    // fails for its trailing blank and "1,5" for its comma. 2147483648 is one above the largest
    // 32-bit signed integer. A property and a group without IDs collide on the empty ID, so both
    // kinds share one ID space. "Shown" is a display name, which does not count as a default
    // value.
    const std::vector<Case> cases = {
        { R"(<Group ID="g" Visible="1"/>)",
            { R"(Attribute "Visible" of <Group ID = g> has an invalid value "1")" } },
        { R"(<Group Visible=""/>)",
            { R"(Attribute "Visible" of <Group> has an invalid value "")" } },
        { R"(<Property ID="i" DataType="Integer" MinValue="2147483648" DefaultValue=" +-5"/>)",
            { R"(Attribute "MinValue" of <Property ID = i> has an invalid value "2147483648")" } },
        { R"(<Property ID="i" DataType="Integer" MaxValue="5 "/>)",
            { R"(Attribute "MaxValue" of <Property ID = i> has an invalid value "5 ")" } },
        { R"(<Property ID="f" DataType="Decimal" DefaultValue="1e3" MinValue="1,5"/>)",
            { R"(Attribute "MinValue" of <Property ID = f> has an invalid value "1,5")" } },
        { R"(<Property ID="t" DataType="structure"/>)",
            { R"(Unknown data type "structure" found)" } },
        { R"(<Property DataType="String"/><Group/>)", { R"(Duplicate ID "" found)" } },
        { R"(<Structure ID="S1" UnitID="u"><Property ID="v"/></Structure>)",
            { R"(Unit ID "u" not found in structure "S1")" } },
        { R"(<Property ID="e" DataType="Enumeration" DefaultValue="Shown"><Value DisplayName="Shown" LumfValue="s"/></Property>)",
            { R"(Unknown default value "Shown" found for property ID "e")" } },
        { R"(<List ID="l"><ListItem><Property ID="x"/></ListItem></List>)",
            { R"(No Lumf node path defined for list "l")" } },
        { R"(<Property ID="a" LinkedProperty="a"/>)",
            { R"(The property "a" is linked to itself)" } },
        { R"(<Property ID="a" LinkedProperty="b" DataType="Integer"/><Property ID="b"/>)",
            { R"(Linked property "b" has different data type)" } },
    };
    for (const auto& entry : cases) {
        // A new reader for each case, since errors of earlier cases would otherwise stay in the
        // list.
        LumfMetaDataDefinitionsReader reader;
        definition_files::write(
            m_scratch / "case.xml", document("<Properties>" + entry.snippet + "</Properties>"));
        const auto set = reader.readFile(m_scratch / "case.xml");
        ASSERT_TRUE(set) << entry.snippet;
        std::vector<std::string> expected;
        for (const auto& detail : entry.details)
            expected.push_back((m_scratch / "case.xml").string() + "|" + detail);
        // The snippet is added to the failure text because every case uses the same file name and
        // the path would not tell them apart.
        EXPECT_EQ(describeAll(reader.getErrors()), expected) << entry.snippet;
    }
}

// Checks the values behind the odd number spellings that the error test only shows to be accepted.
TEST_F(DefinitionReader, NumbersFollowTheOneNumberSyntax)
{
    const auto set = read(document(R"(<Properties>
        <Property ID="i" DataType="Integer" DefaultValue=" +-5"/>
        <Property ID="f" DataType="Decimal" DefaultValue="1e3" MaxValue="inf"/>
        <Group ID="g" Visible="1"/></Properties>)"));
    ASSERT_TRUE(set);
    const auto integer = find<LumfIntDefinition>(*set->getRootGroup(), L"i");
    ASSERT_TRUE(integer);
    // In " +-5" the leading blank and the plus are skipped and the minus still counts, which gives
    // -5.
    EXPECT_EQ(integer->getDefault(), std::optional<std::int32_t>(-5));
    const auto decimal = find<LumfFloatDefinition>(*set->getRootGroup(), L"f");
    ASSERT_TRUE(decimal);
    EXPECT_EQ(decimal->getDefault(), std::optional<float>(1000.0f));
    // "inf" is read as a number, so the bound is present and infinite rather than absent.
    EXPECT_TRUE(std::isinf(*decimal->getMaxValue()));
    // An invalid Visible keeps the stated default.
    EXPECT_EQ(set->getRootGroup()->getGroups().at(0)->getVisible(), std::optional<bool>(true));
}

// A dependency maps each value of its source property to a list of dependents. A dependent is
// either a variant, which carries the overrides for that value, or the definition from the file
// when that value overrides nothing.
TEST_F(DefinitionReader, BooleanDependencyListsVariantsAndFileLevelDefinitions)
{
    const auto set = read(document(R"(
  <Properties>
    <Property ID="B" DataType="Boolean"/>
    <Property ID="P1" DataType="Integer" DefaultValue="1"/>
    <Group ID="G2"/>
    <Property ID="T" DataType="String"/>
  </Properties>
  <Dependencies>
    <Dependency SourceID="B" ApplyDefaultValues="yes">
      <SourceValue LumfValue="True"><Property ID="P1" DefaultValue="4" Visible="false"/></SourceValue>
      <SourceValue LumfValue="False"><Group ID="G2" Visible="No"/></SourceValue>
    </Dependency>
    <Dependency SourceID="T"/>
  </Dependencies>)"));
    ASSERT_TRUE(set);
    // The String property T cannot be a source, so its dependency is dropped with this message,
    // while the one for B is kept.
    EXPECT_EQ(errors(),
        std::vector<std::string> { formatError("Dependencies for data type 0 not supported") });
    const auto* dependency = set->getDependency(L"B");
    ASSERT_TRUE(dependency);
    EXPECT_TRUE(dependency->getApplyDefaultValues());
    EXPECT_EQ(set->getDependency(L"T"), nullptr);

    const auto& root = *set->getRootGroup();
    const auto fileP1 = root.getProperties().at(1);
    const auto fileG2 = root.getGroups().at(0);
    // Reduces a list to ID and variant flag, so that order and kind of the dependents are compared
    // in one step.
    const auto describe = [](const DependentsList& list) {
        std::vector<std::pair<std::wstring, bool>> entries;
        for (const auto& definition : list)
            entries.emplace_back(definition->getId(), definition->isDependencyVariant());
        return entries;
    };
    using Entries = std::vector<std::pair<std::wstring, bool>>;
    // True overrides only P1, so the variant of P1 comes first, followed by G2 unchanged, which is
    // in the list because the False branch names it. A switch from False to True thus also
    // restores G2.
    const auto onTrue = dependency->getDependents(lumf::LumfPropertyValue(true));
    EXPECT_EQ(describe(*onTrue), (Entries { { L"P1", true }, { L"G2", false } }));
    // Compares pointers: an entry without overrides is the file's own object, not a copy.
    EXPECT_EQ(onTrue->at(1), fileG2);
    const auto onFalse = dependency->getDependents(lumf::LumfPropertyValue(false));
    EXPECT_EQ(describe(*onFalse), (Entries { { L"G2", true }, { L"P1", false } }));
    EXPECT_EQ(onFalse->at(1), fileP1);
    // With no source value there is nothing to override, so the list holds the file's definitions
    // of both dependents.
    const auto fallback = dependency->getDependents({});
    EXPECT_EQ(*fallback, (DependentsList { fileG2, fileP1 }));
    // The integer 1 is not taken for true: a value of another type gets the very same list as no
    // value.
    EXPECT_EQ(dependency->getDependents(lumf::LumfPropertyValue(std::int32_t(1))), fallback);

    const auto variant = std::dynamic_pointer_cast<LumfIntDefinition>(onTrue->at(0));
    ASSERT_TRUE(variant);
    // The variant says 4 where the file's P1 says 1, and a setting stated in neither place, such
    // as the approval below, stays without a value.
    EXPECT_EQ(variant->getDefault(), std::optional<std::int32_t>(4));
    EXPECT_EQ(variant->getVisible(), std::optional<bool>(false));
    EXPECT_FALSE(variant->getGlowboxApproval().has_value());
}

// Here only the messages matter, so the returned set is not used.
TEST_F(DefinitionReader, DependencySourceValueErrors)
{
    read(document(R"(
  <Properties>
    <Property ID="B" DataType="Boolean"/>
    <Property ID="E" DataType="Enumeration"><Value DisplayName="Shown" LumfValue="s"/></Property>
    <Property ID="P"/>
  </Properties>
  <Dependencies>
    <Dependency SourceID="B">
      <SourceValue LumfValue="1"/>
      <SourceValue/>
      <SourceValue LumfValue="True"/>
      <SourceValue LumfValue="Yes"/>
    </Dependency>
    <Dependency SourceID="E">
      <SourceValue LumfValue="Shown"/>
      <SourceValue LumfValue="s"><Property ID="P"/><Property ID="P"/><Group ID="P"/></SourceValue>
    </Dependency>
    <Dependency SourceID="B"/>
  </Dependencies>)"));
    // The value "1" gives two messages, an invalid attribute and then a missing source value; the
    // element without LumfValue gives only the latter. "Yes" reads as true and so repeats "True".
    // For "s", the second P is a duplicate, and the group P fails because P exists only as a
    // property.
    EXPECT_EQ(errors(),
        (std::vector<std::string> {
            formatError(R"(Attribute "LumfValue" of <SourceValue> has an invalid value "1")"),
            formatError(R"(No source value defined for dependency "B")"),
            formatError(R"(No source value defined for dependency "B")"),
            formatError(R"(Duplicate source value found for dependency "B")"),
            formatError(R"(Unknown source value "Shown" found for dependency "E")"),
            formatError(R"(Duplicate dependency property ID "P" found for source value "s")"),
            formatError(R"(Dependency base group ID "P" for source value "s" not found)"),
            formatError(R"(Duplicate source property ID found: "B")"),
        }));
}

// A file is taken when its name ends in "xml" in either case, with or without a dot: "A.XML" and
// "fooxml" count, "a.xml.bak" does not, and "sub" is not entered.
TEST_F(DefinitionReader, FoldersAreListedOneLevelByTheEndOfTheName)
{
    const std::string good = document("", R"(ID="1" DisplayName="One" LumfNode="N1")");
    definition_files::write(m_scratch / "A.XML", good);
    definition_files::write(
        m_scratch / "fooxml", document("", R"(ID="2" DisplayName="Two" LumfNode="N2")"));
    definition_files::write(
        m_scratch / "a.xml.bak", document("", R"(ID="3" DisplayName="Three" LumfNode="N3")"));
    std::filesystem::create_directories(m_scratch / "sub");
    definition_files::write(
        m_scratch / "sub" / "b.xml", document("", R"(ID="4" DisplayName="Four" LumfNode="N4")"));

    // The missing folder comes first to show that it neither stops the reading nor leaves an
    // error.
    const auto sets = m_reader.readFolders({ m_scratch / "missing", m_scratch.path() });
    std::vector<std::wstring> ids;
    for (const auto& set : *sets)
        ids.push_back(set->getId());
    // The order in which a directory lists its files is unspecified, so the IDs are sorted before
    // comparing.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::wstring> { L"1", L"2" }));
    EXPECT_EQ(errors(), std::vector<std::string>());

    // The same folder twice: every set of the second is refused.
    LumfMetaDataDefinitionsReader twice;
    const auto doubled = twice.readFolders({ m_scratch.path(), m_scratch.path() });
    EXPECT_EQ(doubled->size(), 2u);
    // One error for each refused set: two files read twice leave two sets and two errors.
    EXPECT_EQ(twice.getErrors().size(), 2u);
}

// In contrast to a faulty attribute, a missing required root attribute, XML that cannot be parsed
// or a foreign root element gives no set at all.
TEST_F(DefinitionReader, BrokenDocumentsYieldNoSet)
{
    EXPECT_FALSE(read(document("", R"(ID="S" DisplayName="Set")")));
    EXPECT_FALSE(read("<LumfMetaDataDefinitions ID=\"S\""));
    EXPECT_FALSE(read("<Other ID=\"S\" DisplayName=\"D\" LumfNode=\"N\"/>"));
    const auto texts = errors();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], formatError(""));
    // Only the beginning is compared, since the rest of the message is the parser's own wording.
    EXPECT_EQ(texts[1].rfind(formatError("Error parsing XML: "), 0), 0u) << texts[1];
    EXPECT_EQ(texts[2], formatError(""));
}
