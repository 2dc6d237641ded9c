/*
 * Pins the fixed tables behind the metadata identifiers: type names by code, the order and type of
 * the identifiers, material types and classes, and the escaping of node names. Identifier
 * positions are also their numeric values, so inserting or reordering one shifts those after it
 * and fails here.
 */
#include <lumf/metadata/MetaDataHelpers.h>
#include <lumf/metadata/MetaDataTypes.h>

#include <gtest/gtest.h>

#include <map>

using lumf::MetaDataProperty;
namespace Type = lumf::MetaDataType;

TEST(MetaDataTypes, TypeNamesByCode)
{
    const std::vector<std::wstring> names { L"?", L"String", L"DateTime", L"Boolean", L"Integer",
        L"Decimal", L"Enumeration", L"Structure", L"?" };
    // Runs one code past the named ones at either end. Index code + 1 maps -1 to the first "?" and
    // 7 to the last.
    for (int code = -1; code <= 7; ++code)
        EXPECT_EQ(lumf::metaDataTypeName(code), names[std::size_t(code + 1)]) << code;
}

TEST(MetaDataTypes, IdentifiersInStoredOrderWithTheirTypes)
{
    const std::vector<MetaDataProperty> all = lumf::allMetaDataProperties();
    ASSERT_EQ(all.size(), 67u);
    // The type 7 of the Lab colours is a real result of the lookup, although metaDataTypeName has
    // only "?" for it. SubMaterialsList is known but has no type.
    const struct {
        std::size_t index;
        const wchar_t* name;
        std::optional<int> type;
    } samples[] = {
        { 0, L"CreationTimeStamp", Type::DateTime },
        { 6, L"EncoderVersion", Type::String },
        { 15, L"ProcessingSampleThickness", Type::Decimal },
        { 20, L"ProcessingLumfCompatibility", Type::Enumeration },
        { 27, L"Approved", Type::Boolean },
        { 28, L"ApprovalDate", Type::DateTime },
        { 30, L"MaterialDominantColorLabD65", 7 },
        { 34, L"MaterialDominantColorLabD50", 7 },
        { 36, L"MaterialDominantColorRgbD65_R", Type::Integer },
        { 43, L"MaterialDisplacementGeometricUnit", Type::Enumeration },
        { 65, L"MaterialRoughnessMapHeight", Type::Decimal },
        { 66, L"SubMaterialsList", std::nullopt },
    };
    for (const auto& s : samples) {
        EXPECT_EQ(lumf::metaDataPropertyName(all[s.index]), s.name) << s.index;
        EXPECT_EQ(lumf::getMetaDataPropertyType(all[s.index]), s.type) << s.index;
    }

    std::map<int, int> perType;
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(std::size_t(all[i].value()), i);
        // Identifiers without a type are counted under -1, so the expected counts add up to all
        // 67.
        ++perType[lumf::getMetaDataPropertyType(all[i]).value_or(-1)];
    }
    const std::map<int, int> expected { { Type::String, 8 }, { Type::DateTime, 2 },
        { Type::Boolean, 6 }, { Type::Integer, 6 }, { Type::Decimal, 19 },
        { Type::Enumeration, 21 }, { 7, 4 }, { -1, 1 } };
    EXPECT_EQ(perType, expected);
}

TEST(MetaDataTypes, NoTypeWithoutAKnownIdentifier)
{
    EXPECT_EQ(lumf::getMetaDataPropertyType(std::nullopt), std::nullopt);
    EXPECT_EQ(lumf::getMetaDataPropertyType(MetaDataProperty()), std::nullopt);
    // Unknown text still makes a set identifier, which is why the type lookup has to handle it
    // apart from the unset ones above.
    const MetaDataProperty unknown(std::wstring(L"MaterialColour"));
    EXPECT_TRUE(unknown.isSetButUnknown());
    EXPECT_EQ(lumf::getMetaDataPropertyType(unknown), std::nullopt);
    EXPECT_EQ(lumf::metaDataPropertyName(MetaDataProperty()), L"");
    EXPECT_EQ(lumf::metaDataPropertyName(MetaDataProperty(std::wstring(L"MaterialName"))),
        L"MaterialName");
}

TEST(MetaDataTypes, MaterialTypesAndClasses)
{
    EXPECT_EQ(lumf::MaterialType(lumf::MaterialType::SVBSDF).wstring(), L"SVBSDF");
    EXPECT_EQ(lumf::MaterialType(std::wstring(L"Carpaint")).value(), 3);
    EXPECT_EQ(lumf::MaterialClass(std::wstring(L"ColoredCoating")).value(), 10);
    EXPECT_EQ(lumf::MaterialClass(std::wstring(L"Glass")).value(), 11);
}

TEST(MetaDataTypes, NodeNamesOfTexts)
{
    EXPECT_EQ(lumf::toValidNodeName(L"Material 1"), "Material 1");
    // A slash separates path parts in HDF5, so it is replaced by its code point in angle brackets.
    // A space may stay.
    EXPECT_EQ(lumf::toValidNodeName(L"a/b"), "a<U+002F>b");
}
