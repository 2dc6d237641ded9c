/*
 * Checks the value and definition types behind the metadata model. Values are compared by kind and
 * content. Definitions are combined in two ways: copyAttributes() fills only what is still unset,
 * while applyOverrides() replaces what the other side has set, and both stop at the attributes the
 * two classes share. Clones begin by sharing lists with their original. The last tests cover
 * dependencies, which map a source value to a list of dependents, and the set that binds
 * properties and dependencies to keys.
 */
#include <Libraries/Materials/MetaData/LumfDefinitions.h>
#include <Libraries/Materials/MetaData/LumfDependencies.h>
#include <Libraries/Materials/MetaData/LumfMetaDataDefinitions.h>
#include <Libraries/Materials/PropertyTree/LumfPropertyValue.h>

#include <Libraries/Basics/Exceptions/Exception.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace Libraries::Materials::MetaData;
using Libraries::Materials::PropertyTree::LumfPropertyValue;

namespace {

// NaN is unequal to itself, so a value holding it differs even from its own copy.
const float notANumber = std::numeric_limits<float>::quiet_NaN();

// Only a pointer to the elements is passed on, so the product of the shape must match their
// number: { 2, 3 } needs six.
LumfPropertyValue shaped(const std::vector<std::size_t>& shape, const std::vector<float>& elements)
{
    return lumf::LumfPropertyValue(lumf::ShapedFloatArray(shape, elements.data()));
}

// Numbers the elements consecutively in storage order: two rows and three columns from 0 hold 0,
// 1, 2 and then 3, 4, 5.
lumf::FloatArray2D array2D(std::size_t rows, std::size_t columns, float first)
{
    lumf::FloatArray2D array(boost::extents[rows][columns]);
    for (std::size_t i = 0; i < array.num_elements(); ++i)
        array.data()[i] = first + static_cast<float>(i);
    return array;
}

struct DiffersCase {
    const char* name;
    LumfPropertyValue a;
    LumfPropertyValue b;
    bool differs;
};

} // namespace

TEST(LumfPropertyValue, DiffersByEmptinessAlternativeAndContent)
{
    // An empty value differs from an empty text, and equal looking values of different types
    // differ. Shaped arrays are compared by their flat elements, so 2 x 3 equals 3 x 2 when the
    // six elements agree, but six elements differ from five. The 2-D arrays also compare their
    // extents, so the same six numbers in 3 x 2 do differ.
    const std::vector<DiffersCase> cases = {
        { "both empty", {}, {}, false },
        { "empty against empty text", {}, lumf::LumfPropertyValue(std::wstring()), true },
        { "NaN against its copy", lumf::LumfPropertyValue(notANumber),
            lumf::LumfPropertyValue(notANumber), true },
        { "equal floats", lumf::LumfPropertyValue(1.5f), lumf::LumfPropertyValue(1.5f), false },
        { "texts differing in case", lumf::LumfPropertyValue(std::wstring(L"a")),
            lumf::LumfPropertyValue(std::wstring(L"A")), true },
        { "integer 1 and Boolean true", lumf::LumfPropertyValue(std::int32_t(1)),
            lumf::LumfPropertyValue(true), true },
        { "float lists with NaN at one place",
            lumf::LumfPropertyValue(std::vector<float> { 1.0f, notANumber }),
            lumf::LumfPropertyValue(std::vector<float> { 1.0f, notANumber }), true },
        { "equal integer lists", lumf::LumfPropertyValue(std::vector<std::int32_t> { 1, 2 }),
            lumf::LumfPropertyValue(std::vector<std::int32_t> { 1, 2 }), false },
        { "shaped 2 x 3 against 3 x 2, same elements", shaped({ 2, 3 }, { 1, 2, 3, 4, 5, 6 }),
            shaped({ 3, 2 }, { 1, 2, 3, 4, 5, 6 }), false },
        { "shaped arrays of other element counts", shaped({ 2, 3 }, { 1, 2, 3, 4, 5, 6 }),
            shaped({ 5 }, { 1, 2, 3, 4, 5 }), true },
        { "2-D arrays of other extents", lumf::LumfPropertyValue(array2D(2, 3, 0)),
            lumf::LumfPropertyValue(array2D(3, 2, 0)), true },
        { "equal 2-D arrays", lumf::LumfPropertyValue(array2D(2, 3, 0)),
            lumf::LumfPropertyValue(array2D(2, 3, 0)), false },
        { "text lists", lumf::LumfPropertyValue(std::vector<std::wstring> { L"x", L"y" }),
            lumf::LumfPropertyValue(std::vector<std::wstring> { L"x", L"Y" }), true },
    };
    for (const auto& entry : cases) {
        // Each row is tried in both directions, because the result must not depend on the order of
        // the arguments.
        EXPECT_EQ(LumfPropertyValue::differs(entry.a, entry.b), entry.differs) << entry.name;
        EXPECT_EQ(LumfPropertyValue::differs(entry.b, entry.a), entry.differs)
            << entry.name << " (swapped)";
    }
}

TEST(LumfDefinitions, GlowboxApprovalIsSetFalseSoOnlyOverridesChangeIt)
{
    // A new definition already holds false, not an unset value, and this decides both results
    // below.
    LumfBoolDefinition fresh;
    ASSERT_TRUE(fresh.getGlowboxApproval().has_value());
    EXPECT_FALSE(*fresh.getGlowboxApproval());

    LumfBoolDefinition approving;
    approving.setGlowboxApproval(true);
    // Copying fills only unset attributes, and false counts as set, so the approval of true is
    // ignored.
    fresh.copyAttributes(approving);
    EXPECT_EQ(fresh.getGlowboxApproval(), std::optional<bool>(false));
    // An override replaces a value that is already set, so true gets through here.
    fresh.applyOverrides(approving);
    EXPECT_EQ(fresh.getGlowboxApproval(), std::optional<bool>(true));
}

TEST(LumfDefinitions, MergesTakeOnlyTheLevelsBothClassesShare)
{
    LumfStringDefinition text;
    text.setDisplayName(L"Text");
    text.setRequired(true);
    text.setDefaultValue(L"t");
    LumfIntDefinition integer;
    // A text and an integer definition share the display name and the required flag, but not the
    // type of their default. The default "t" is therefore left out, and the integer stays without
    // one.
    integer.copyAttributes(text);
    EXPECT_EQ(integer.getDisplayName(), L"Text");
    EXPECT_EQ(integer.getRequired(), std::optional<bool>(true));
    EXPECT_FALSE(integer.getDefaultValue().has_value());

    // Overrides never touch limits, only the default.
    LumfIntDefinition limited;
    limited.setMinValue(1);
    limited.setMaxValue(9);
    LumfIntDefinition variant;
    variant.setMinValue(5);
    variant.setDefaultValue(7);
    // The variant brings a minimum of 5 and a default of 7. Only the default is taken, so the
    // limits stay at 1 and 9.
    limited.applyOverrides(variant);
    EXPECT_EQ(limited.getMinValue(), std::optional<std::int32_t>(1));
    EXPECT_EQ(limited.getMaxValue(), std::optional<std::int32_t>(9));
    EXPECT_EQ(limited.getDefault(), std::optional<std::int32_t>(7));

    // A String variant applied to a structure changes only the flags.
    LumfStructureDefinition structure;
    structure.setDisplayName(L"S");
    LumfStringDefinition stringVariant;
    stringVariant.setVisible(false);
    stringVariant.setEditable(true);
    stringVariant.setDefaultValue(L"d");
    // The structure takes the visible and editable flags from the variant. Its display name
    // survives because the variant sets none.
    structure.applyOverrides(stringVariant);
    EXPECT_EQ(structure.getVisible(), std::optional<bool>(false));
    EXPECT_EQ(structure.getEditable(), std::optional<bool>(true));
    EXPECT_EQ(structure.getDisplayName(), L"S");
}

TEST(LumfDefinitions, EnumerationValuesAreKeptByCopiesAndReplacedByNonEmptyOverrides)
{
    LumfEnumerationDefinition own;
    own.addValue(std::make_shared<LumfEnumerationValue>(L"A", L"a"));
    LumfEnumerationDefinition other;
    other.addValue(std::make_shared<LumfEnumerationValue>(L"B", L"b"));
    other.setDefaultValue(L"b");

    // The list { a } is not empty, so the copy leaves it alone. The default was unset and is
    // filled with "b", which is not among the values kept here.
    own.copyAttributes(other);
    ASSERT_EQ(own.getValues().size(), 1u);
    EXPECT_EQ(own.getValues()[0]->getLumfValue(), L"a");
    EXPECT_EQ(own.getDefault(), std::optional<std::wstring>(L"b"));

    // An override without values means "no change" and does not clear the list; only a list with
    // entries replaces it.
    own.applyOverrides(LumfEnumerationDefinition());
    EXPECT_EQ(own.getValues()[0]->getLumfValue(), L"a");
    own.applyOverrides(other);
    EXPECT_EQ(own.getValues()[0]->getLumfValue(), L"b");
}

TEST(LumfDefinitions, ClonesShareChildrenAndNodePathUntilGivenTheirOwn)
{
    auto original = std::make_shared<LumfEnumerationDefinition>();
    original->setLumfNode({ "Meta", "General" });
    original->addValue(std::make_shared<LumfEnumerationValue>(L"A", L"a"));
    const auto clone = std::dynamic_pointer_cast<LumfEnumerationDefinition>(original->clone());
    ASSERT_TRUE(clone);
    // Pointers are compared here: the clone refers to the same value object and the same path
    // list, not to equal copies.
    EXPECT_EQ(clone->getValues()[0], original->getValues()[0]);
    EXPECT_EQ(clone->getLumfNode(), original->getLumfNode());

    // Setting a path or overriding the values must give the clone a list of its own. Writing into
    // the shared one would change the original, which the checks below rule out.
    clone->setLumfNode({ "Other" });
    LumfEnumerationDefinition replacement;
    replacement.addValue(std::make_shared<LumfEnumerationValue>(L"B", L"b"));
    clone->applyOverrides(replacement);
    EXPECT_EQ(*original->getLumfNode(), (NodePath { "Meta", "General" }));
    ASSERT_EQ(original->getValues().size(), 1u);
    EXPECT_EQ(original->getValues()[0]->getLumfValue(), L"a");

    // Definitions without a path of their own share one empty list.
    EXPECT_EQ(LumfStringDefinition().getLumfNode(), LumfGroupDefinition().getLumfNode());
    // A date definition starts without a default.
    EXPECT_FALSE(LumfDateTimeDefinition().getDefaultValue().has_value());
}

TEST(LumfDependencies, GetDependentsFallsBackToTheDefaultList)
{
    auto source = std::make_shared<LumfBoolDefinition>();
    source->setId(L"B");
    LumfBoolDependency dependency(source);
    // Before any list is registered the result is an empty list and not null, so it can be used
    // without a check.
    EXPECT_TRUE(dependency.getDependents(lumf::LumfPropertyValue(true))->empty());

    auto onTrue = std::make_shared<DependentsList>();
    auto fallback = std::make_shared<DependentsList>();
    dependency.addSourceValue(true, onTrue);
    dependency.setDefaultDependents(fallback);
    // The lists are compared by pointer, since both are empty and could not be told apart by
    // content.
    EXPECT_EQ(dependency.getDependents(lumf::LumfPropertyValue(true)), onTrue);
    EXPECT_EQ(dependency.getDependents(lumf::LumfPropertyValue(false)), fallback);
    // The integer 1 is not converted to true, so it gets the default list like any value without
    // an entry.
    EXPECT_EQ(dependency.getDependents(lumf::LumfPropertyValue(std::int32_t(1))), fallback);
    // A text cannot be a source value of a Boolean dependency; this is reported by the return
    // value, not by an exception.
    EXPECT_FALSE(dependency.setDependents(lumf::LumfPropertyValue(std::wstring(L"x")), onTrue));

    try {
        // A second entry for the same source value throws an error that names the source id. The
        // check after the block shows that the first list stays in place.
        dependency.addSourceValue(true, fallback);
        FAIL() << "a second entry for true was stored";
    } catch (const Libraries::Basics::Exceptions::FileFormatException& error) {
        EXPECT_EQ(error.details(), L"Duplicate source value found in dependency \"B\"");
    }
    EXPECT_EQ(dependency.getDependents(lumf::LumfPropertyValue(true)), onTrue);
}

TEST(LumfMetaDataDefinitions, NewSetAndItsBindings)
{
    LumfMetaDataDefinitions set;
    EXPECT_EQ(set.getXmlEncoding(), L"utf-8");
    EXPECT_EQ(set.getRootGroup()->getId(), L"Root");
    EXPECT_TRUE(set.getRootGroup()->getProperties().empty());

    const lumf::MetaDataProperty approved(lumf::EMetaDataPropertyBase::Approved);
    // Binding null leaves the key free. If it took the place, the binding below would already
    // count as a duplicate and throw.
    set.addDedicatedProperty(approved, nullptr);
    auto property = std::make_shared<LumfBoolDefinition>();
    set.addDedicatedProperty(approved, property);
    EXPECT_EQ(set.getDedicatedProperty(approved), property);
    // A second binding is refused even when it is the very same property.
    EXPECT_THROW(set.addDedicatedProperty(approved, property),
        Libraries::Basics::Exceptions::FileFormatException);

    const lumf::MetaDataProperty subMaterials(lumf::EMetaDataPropertyBase::SubMaterialsList);
    // For this key the binding is accepted without an error but not kept, so the lookup gives
    // null.
    set.addDedicatedProperty(subMaterials, std::make_shared<LumfListDefinition>());
    EXPECT_EQ(set.getDedicatedProperty(subMaterials), nullptr);

    auto source = std::make_shared<LumfBoolDefinition>();
    set.addDependency(L"Src", std::make_shared<LumfBoolDependency>(source));
    EXPECT_NE(set.getDependency(L"Src"), nullptr);
    // Dependency ids are case-sensitive.
    EXPECT_EQ(set.getDependency(L"src"), nullptr);
}
