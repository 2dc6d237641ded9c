/*
 * Checks how metadata properties are read from and written to a LUMF document through
 * LumfMetaDataMapper. A definition names the node path and the property, and the mapper looks both
 * up in the document it was last given. Reads answer with an empty value when something is
 * missing, and some processing properties are translated or derived from others. Writes create
 * missing nodes, respect an overwrite flag, and treat an empty value as a removal. The fixture
 * supplies a document with the nodes Meta and Processing.
 */
#include <Libraries/Materials/MetaData/LumfMetaDataMapper.h>

#include <Libraries/Basics/Exceptions/Exception.h>

#include <lumf/metadata/MetaDataDocument.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Libraries::Materials::MetaData;
using Libraries::Materials::PropertyTree::LumfPropertyValue;

namespace {

LumfPropertyValue text(const std::wstring& value)
{
    return lumf::LumfPropertyValue(value);
}

// The name serves as both id and property name, and the description is "about " plus the name. The
// write tests look for that description as the node comment.
std::shared_ptr<LumfStringDefinition> stringProperty(
    const std::wstring& name, const NodePath& path = { "Meta", "Processing" })
{
    auto definition = std::make_shared<LumfStringDefinition>();
    definition->setId(name);
    definition->setLumfProperty(name);
    definition->setLumfNode(path);
    definition->setDescription(L"about " + name);
    return definition;
}

class MetaDataMapperTest : public testing::Test {
protected:
    // Builds Root, Meta and Processing anew and hands the document to the mapper. m_processing
    // points into this tree, so the document, the pointer and the mapper have to be replaced
    // together.
    void SetUp() override
    {
        m_document = std::make_shared<lumf::LumfDocument>("Root", "com.orvane.Material");
        m_processing = m_document->root->createChild("Meta", "com.orvane.MetaData", true, nullptr)
                           ->createChild("Processing", "com.orvane.MetaData", true, nullptr);
        m_mapper.setDocument(m_document);
    }

    // Writes straight to the node and bypasses the mapper, so that reads are tested against values
    // the mapper did not produce itself.
    void store(const std::wstring& name, const lumf::LumfPropertyValue& value)
    {
        m_processing->setValue(name, value, 3, false);
    }

    std::shared_ptr<lumf::LumfDocument> m_document;
    lumf::LumfDocEntry* m_processing = nullptr;
    LumfMetaDataMapper m_mapper;
};

// Without a stored pair the Processing node stays empty, and a default constructed expected value
// stands for "no value".
struct DerivedCase {
    const char* name;
    std::wstring property;
    std::optional<std::pair<std::wstring, lumf::LumfPropertyValue>> stored;
    LumfPropertyValue expected;
};

} // namespace

TEST_F(MetaDataMapperTest, ProcessingPropertiesReadTheirPresentationValues)
{
    using Stored = std::pair<std::wstring, lumf::LumfPropertyValue>;
    // The translation to "Other" matches the exact text "SVBRDF" and applies when the type itself
    // is read. A missing class falls back to the stored type without that translation. A missing
    // clear coat is derived from the orange peel flag, but only if it is a Boolean: the integer 1
    // gives no value.
    const std::vector<DerivedCase> cases = {
        { "SVBRDF type reads Other", L"ProcessingMaterialType",
            Stored { L"ProcessingMaterialType", std::wstring(L"SVBRDF") }, text(L"Other") },
        { "lower-case svbrdf as stored", L"ProcessingMaterialType",
            Stored { L"ProcessingMaterialType", std::wstring(L"svbrdf") }, text(L"svbrdf") },
        { "BRDF as stored", L"ProcessingMaterialType",
            Stored { L"ProcessingMaterialType", std::wstring(L"BRDF") }, text(L"BRDF") },
        { "missing class reads the stored type unchanged", L"ProcessingMaterialClass",
            Stored { L"ProcessingMaterialType", std::wstring(L"SVBRDF") }, text(L"SVBRDF") },
        { "clear coat from orange peel true", L"ProcessingClearCoat",
            Stored { L"ProcessingOrangePeel", true }, text(L"OrangePeel") },
        { "clear coat from orange peel false", L"ProcessingClearCoat",
            Stored { L"ProcessingOrangePeel", false }, text(L"Smooth") },
        { "orange peel that is no Boolean", L"ProcessingClearCoat",
            Stored { L"ProcessingOrangePeel", std::int32_t(1) }, {} },
        { "clear coat without orange peel", L"ProcessingClearCoat", std::nullopt, {} },
    };
    for (const DerivedCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // The framework has run SetUp() once for the whole test, so each row calls it again for an
        // empty document. Otherwise the orange peel stored by one row would still be there for the
        // last row, which expects none.
        SetUp();
        if (testCase.stored)
            store(testCase.stored->first, testCase.stored->second);
        const LumfPropertyValue value = m_mapper.getValue(stringProperty(testCase.property).get());
        // Comparing through differs() also covers the rows that expect nothing, because two empty
        // values count as equal.
        EXPECT_FALSE(LumfPropertyValue::differs(value, testCase.expected));
    }
}

// The fallbacks apply only to missing values. The type "BRDF" and an orange peel of true would
// yield "BRDF" and "OrangePeel", but the stored "Metal" and "None" win.
TEST_F(MetaDataMapperTest, StoredClassAndClearCoatAreShownAsStored)
{
    store(L"ProcessingMaterialType", std::wstring(L"BRDF"));
    store(L"ProcessingMaterialClass", std::wstring(L"Metal"));
    store(L"ProcessingOrangePeel", true);
    store(L"ProcessingClearCoat", std::wstring(L"None"));
    EXPECT_EQ(std::get<std::wstring>(
                  *m_mapper.getValue(stringProperty(L"ProcessingMaterialClass").get())),
        L"Metal");
    EXPECT_EQ(
        std::get<std::wstring>(*m_mapper.getValue(stringProperty(L"ProcessingClearCoat").get())),
        L"None");
}

// The default appears only once the property is both required and not editable, so each condition
// is added in turn. A stored value then takes precedence over the default.
TEST_F(MetaDataMapperTest, DefaultOnlyForRequiredNonEditableProperties)
{
    auto definition = stringProperty(L"Vendor");
    definition->setDefaultValue(std::wstring(L"unknown"));
    EXPECT_FALSE(m_mapper.getValue(definition.get()));
    definition->setRequired(true);
    EXPECT_FALSE(m_mapper.getValue(definition.get()));
    definition->setEditable(false);
    EXPECT_EQ(std::get<std::wstring>(*m_mapper.getValue(definition.get())), L"unknown");
    store(L"Vendor", std::wstring(L"given"));
    EXPECT_EQ(std::get<std::wstring>(*m_mapper.getValue(definition.get())), L"given");
}

TEST_F(MetaDataMapperTest, ReadsNeverFail)
{
    // An empty path yields no names, although the root does have the child Meta.
    EXPECT_TRUE(m_mapper.getChildNames({}).empty());
    EXPECT_TRUE(m_mapper.getChildNames({ "Meta", "Missing" }).empty());
    EXPECT_FALSE(m_mapper.readValue({ "Meta", "Processing" }, L"Missing"));
    EXPECT_FALSE(m_mapper.getValue(nullptr));
    // Taking the document away is allowed, and reads then behave as if the node were missing.
    m_mapper.setDocument(nullptr);
    EXPECT_TRUE(m_mapper.getChildNames({ "Meta" }).empty());
}

TEST_F(MetaDataMapperTest, ChildNamesKeepInsertionOrder)
{
    // Inserted as b, then a, so a sorted result would fail.
    m_processing->createChild("b", "com.orvane.MetaData", true, nullptr);
    m_processing->createChild("a", "com.orvane.MetaData", true, nullptr);
    EXPECT_EQ(
        m_mapper.getChildNames({ "Meta", "Processing" }), (std::vector<std::string> { "b", "a" }));
}

TEST_F(MetaDataMapperTest, WritingToMissingNodesCreatesThem)
{
    // Meta exists while New and Deeper do not, so a single write has to create two levels.
    auto definition = stringProperty(L"Name", { "Meta", "New", "Deeper" });
    m_mapper.setValue(definition.get(), text(L"x"), false);
    auto* meta = dynamic_cast<lumf::LumfDocEntry*>(m_document->root->findChild("Meta"));
    auto* created = meta->findChild("New");
    ASSERT_NE(created, nullptr);
    auto* last = created->findChild("Deeper");
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(created->typeKey, "com.orvane.MetaData");
    EXPECT_EQ(last->typeKey, "com.orvane.MetaData");
    // The description goes only to the node that holds the property; the node created on the way
    // to it keeps an empty comment.
    EXPECT_EQ(last->comment, L"about Name");
    EXPECT_TRUE(created->comment.empty());
    EXPECT_EQ(std::get<std::wstring>(last->getValue(L"Name")), L"x");
}

TEST_F(MetaDataMapperTest, EmptyValueOnMissingPathChangesNothing)
{
    auto definition = stringProperty(L"Name", { "Meta", "New" });
    // An empty value asks for removal, and there is nothing to remove. The path must not be
    // created just for that, even though overwriting is allowed.
    EXPECT_NO_THROW(m_mapper.setValue(definition.get(), {}, true));
    EXPECT_EQ(m_document->root->findChild("Meta")->findChild("New"), nullptr);
}

TEST_F(MetaDataMapperTest, OverwriteFlagGuardsExistingValues)
{
    store(L"Name", std::wstring(L"old"));
    m_processing->comment = L"kept";
    auto definition = stringProperty(L"Name");
    // Without the overwrite flag an existing value blocks the whole write, so the node comment
    // stays untouched too.
    m_mapper.setValue(definition.get(), text(L"new"), false);
    EXPECT_EQ(std::get<std::wstring>(m_processing->getValue(L"Name")), L"old");
    EXPECT_EQ(m_processing->comment, L"kept");
    // With the flag set, an empty value removes the property, and the node still takes over the
    // description as its comment.
    m_mapper.setValue(definition.get(), {}, true);
    EXPECT_FALSE(m_processing->hasValue(L"Name"));
    EXPECT_EQ(m_processing->comment, L"about Name");
}

TEST(MetaDataMapper, DocumentWithoutRootCannotBeWritten)
{
    // This document has no root node, so no path can be resolved or created in it.
    auto document = std::make_shared<lumf::LumfDocument>(nullptr, nullptr, false);
    LumfMetaDataMapper mapper;
    mapper.setDocument(document);
    auto definition = stringProperty(L"Name");
    // Removing from such a document is silently accepted; only a real value, as written below, is
    // an error that names the property.
    EXPECT_NO_THROW(mapper.setValue(definition.get(), {}, true));
    try {
        mapper.setValue(definition.get(), text(L"x"), true);
        FAIL() << "no exception";
    } catch (const Libraries::Basics::Exceptions::InternalException& error) {
        EXPECT_NE(
            std::string(error.what()).find("Could not write property \"Name\""), std::string::npos)
            << error.what();
    }
}
