/*
 * Checks the state and lookup rules of the svbrdf model: what a new or reset object holds, how its
 * two 38-slot tables are indexed, and how resources are found, measured and stored. The tests fill
 * slots directly with uniform resources and read them back through the public accessors.
 * ResourcePtr comparisons are about identity, so two resources with equal values still count as
 * different. No fixture or state is shared between the tests.
 */
#include <miravel/decode/SvbrdfModel.h>

#include "SvbrdfTestModels.h"

#include <lumf/node/ResourceSemantics.h>
#include <lumf/resource/LumfRepresentationItem.h>
#include <lumf/resource/LumfResourceItem.h>
#include <miravel/brdf/ClearCoatModels.h>

#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

using lumf::resource::Resource;
using lumf::resource::ResourcePtr;
using MIRAVEL::brdf::svbrdf;
using MIRAVEL::brdf::test::uniformResource;

namespace {

// Gives a uniform resource a physical size by hand. The size test compares only these two extents,
// so the value 0.5 has no bearing on it.
ResourcePtr sized(double widthMM, double heightMM)
{
    auto resource = uniformResource({ 0.5f }, RepresentationParameterTypeBase::Lobe);
    resource->widthMM = widthMM;
    resource->heightMM = heightMM;
    return resource;
}

std::vector<float> valuesOf(const Resource& resource, std::size_t count)
{
    // The prefill of -1 makes a component that getValues leaves unwritten stand out, since no
    // caller here expects a negative value. A failed read is not fatal: the vector is still
    // returned and the caller's comparison reports it as well.
    std::vector<float> values(count, -1.0f);
    EXPECT_TRUE(resource.getValues(
        values.data(), count, 0.5f, 0.5f, lumf::ImageOrigin(), 0, false, false, 0));
    return values;
}

// The model is const, so these values come from construction alone and the slot reads go through
// the const accessors.
TEST(SvbrdfModel, StartsWithEmptyTablesAndASmoothRefractingCoat)
{
    const svbrdf model;
    EXPECT_EQ(model.parameters.size(), 38u);
    EXPECT_EQ(model.coatParameters.size(), 38u);
    for (std::size_t key = 0; key < 38; ++key)
        EXPECT_FALSE(model.parameter(key) || model.coatParameter(key)) << key;
    // Fatal on purpose, because the next checks dereference both pointers.
    ASSERT_TRUE(model.coatReflection && model.coatTransmission);
    EXPECT_FALSE(model.coatReflection->isRough());
    EXPECT_TRUE(dynamic_cast<const MIRAVEL::brdf::RefractiveCCTModel*>(model.coatTransmission.get())
        != nullptr);
    EXPECT_EQ(model.coatTransmissionVariant, TransmissionVariantBase::RefractiveDirac);
    EXPECT_EQ(model.transmissionModel, TransmissionVariantBase::NonRefractiveDirac);
    EXPECT_FALSE(model.transmissionVariant.isSet());
    EXPECT_EQ(model.coatFresnelVariant, FresnelVariantBase::SimpleFresnel);
    EXPECT_FALSE(model.brdfModel || model.shadowModel || model.representationItem);
    EXPECT_EQ(model.colorSpec, lumf::resource::ColorSpec::sRGB_E());
    EXPECT_TRUE(model.storeCompatibleFresnel);
    // Both coat layer objects exist at this point, yet there is no coat: their presence does not
    // count, only a filled coat slot or the hasCoating flag does.
    EXPECT_FALSE(model.hasClearcoat());
}

// Gives the fields values other than their defaults, so that a field reset() forgets shows up. Two
// of them, defaultSizeMM and storeCompatibleFresnel, are settings for writing and must survive.
TEST(SvbrdfModel, ResetClearsWhatLoadingFillsAndKeepsTheWritersOptions)
{
    svbrdf model;
    model.defaultSizeMM = { 12.0, 7.0 };
    model.storeCompatibleFresnel = false;
    model.parameter(0)
        = uniformResource({ 0.1f, 0.2f, 0.3f }, RepresentationParameterTypeBase::Color);
    model.coatParameter(5) = uniformResource({ 0.2f }, RepresentationParameterTypeBase::Lobe);
    model.diffuseFactor = uniformResource({ 2.0f }, RepresentationParameterTypeBase::Color);
    model.hasCoating = true;
    model.shadowModelType = 3;
    model.hasShadowModel = true;
    model.normalExaggeration = 2.0f;
    model.invalidResourcesWarned = true;
    model.coatReflectionModel = MIRAVEL::decode::SpecularVariant(SpecularVariantBase::GGX);
    model.coatReflectionVariant = MIRAVEL::decode::BrdfModelVariant(BrdfModelVariantBase::Ross2005);
    model.colorSpec = lumf::resource::ColorSpec::XYZ_E();
    model.modelInfo.numLobes = 2;

    model.reset();

    // Reset empties the slots but keeps the table length, so keys 0 to 37 stay valid afterwards.
    EXPECT_EQ(model.parameters.size(), 38u);
    EXPECT_FALSE(model.parameter(0) || model.coatParameter(5) || model.diffuseFactor);
    EXPECT_FALSE(model.hasCoating || model.hasShadowModel || model.invalidResourcesWarned);
    EXPECT_EQ(model.shadowModelType, 0);
    EXPECT_EQ(model.normalExaggeration, 0.0f);
    EXPECT_FALSE(model.coatReflectionModel.isSet() || model.coatReflectionVariant.isSet());
    EXPECT_FALSE(model.coatReflection->isRough());
    EXPECT_EQ(model.colorSpec, lumf::resource::ColorSpec::sRGB_E());
    EXPECT_EQ(model.modelInfo.numLobes, 1);
    EXPECT_EQ(model.defaultSizeMM, std::make_pair(12.0, 7.0));
    EXPECT_FALSE(model.storeCompatibleFresnel);
}

// Key 37 is the last valid slot and 38 the first refused one, in both tables.
TEST(SvbrdfModel, SlotAccessorsRefuseKeysBeyondTheTables)
{
    svbrdf model;
    EXPECT_NO_THROW(model.parameter(37));
    EXPECT_THROW(model.parameter(38), std::out_of_range);
    EXPECT_THROW(model.coatParameter(38), std::out_of_range);
}

// Compares the text as well as the exception type, because the message of a standard container's
// own range check differs between library implementations.
TEST(SvbrdfModel, SlotAccessorsNameTheBadSubscriptInTheirOwnWords)
{
    svbrdf model;
    // A const reference to the same object selects the const overloads, which are checked
    // separately from the mutable ones.
    const svbrdf& constModel = model;
    const struct {
        const char* accessor;
        std::function<void()> access;
    } cases[] = {
        { "parameter", [&] { model.parameter(38); } },
        { "coatParameter", [&] { model.coatParameter(38); } },
        { "const parameter", [&] { constModel.parameter(1000); } },
        { "const coatParameter", [&] { constModel.coatParameter(1000); } },
    };
    for (const auto& c : cases) {
        try {
            c.access();
            // Reached only when the access did not throw. The failure is not fatal, so the
            // remaining accessors still run.
            ADD_FAILURE() << c.accessor << " accepted a key beyond the table";
        } catch (const std::out_of_range& error) {
            EXPECT_STREQ(error.what(), "invalid vector subscript") << c.accessor;
        }
    }
}

// Keys 5 and 32 share the name SpecularLobe, so a name cannot be mapped back to a single key.
TEST(SvbrdfParameterNames, NamedKeysAndTheRest)
{
    const std::pair<int, const wchar_t*> named[] = { { 0, L"DiffuseColor" }, { 1, L"Normal" },
        { 2, L"SpecularColor" }, { 3, L"SpecularAmount" }, { 5, L"SpecularLobe" },
        { 6, L"Fresnel" }, { 7, L"AnisoRotation" }, { 10, L"SheenColor" }, { 11, L"SheenLobe" },
        { 13, L"TransmissionColor" }, { 23, L"ClearcoatNormal" }, { 24, L"ClearcoatIOR" },
        { 25, L"Alpha" }, { 26, L"Height" }, { 32, L"SpecularLobe" } };
    for (const auto& [key, name] : named)
        EXPECT_EQ(svbrdf::getParameterName(key), name) << key;
    // Apart from -1, these keys are valid table slots without a name. Code that walks over the
    // slots and asks for names must therefore expect the exception.
    for (const int key : { -1, 4, 8, 9, 12, 14, 22, 27, 31, 33, 37 }) {
        try {
            svbrdf::getParameterName(key);
            ADD_FAILURE() << key << " has a name";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "Unsupported SVBRDF parameter") << key;
        }
    }
}

// The first argument is a key of the base table, the list holds keys of the coat table. Distinct
// objects are counted, not filled slots.
TEST(SvbrdfParameterTable, UniqueParameterCountsAResourceInSeveralSlotsOnce)
{
    svbrdf model;
    EXPECT_FALSE(model.getUniqueParameter(23, { 4, 14 }));

    const auto normal
        = uniformResource({ 0.0f, 0.0f, 1.0f }, RepresentationParameterTypeBase::Normal);
    model.coatParameter(4) = normal;
    model.coatParameter(14) = normal;
    EXPECT_EQ(model.getUniqueParameter(23, { 4, 14 }), normal);

    // Same values as the first normal but a separate object, so there are now two candidates and
    // the lookup throws.
    model.parameter(23)
        = uniformResource({ 0.0f, 0.0f, 1.0f }, RepresentationParameterTypeBase::Normal);
    try {
        model.getUniqueParameter(23, { 4, 14 });
        ADD_FAILURE() << "two normals accepted";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Representation parameter defined multiple times.");
    }
    // All three slots now hold one object, which counts once and is returned again.
    model.parameter(23) = normal;
    EXPECT_EQ(model.getUniqueParameter(23, { 4, 14 }), normal);
}

TEST(SvbrdfParameterTable, ClearcoatLookupsTakeTheFirstSlotElseANewDefault)
{
    svbrdf model;
    const auto ior = model.getClearcoatIORResource();
    ASSERT_TRUE(ior);
    EXPECT_EQ(valuesOf(*ior, 1), std::vector<float>({ 1.0f }));
    // The first default is still held by ior, so a second one cannot reuse its address; differing
    // pointers prove that a new object was made.
    EXPECT_NE(ior, model.getClearcoatIORResource()) << "the default is not stored";
    const auto normal = model.getClearcoatNormalResource();
    ASSERT_TRUE(normal);
    EXPECT_EQ(valuesOf(*normal, 3), std::vector<float>({ 0.0f, 0.0f, 1.0f }));

    const auto coatIor = uniformResource({ 1.4f }, RepresentationParameterTypeBase::IOR);
    const auto baseIor = uniformResource({ 1.6f }, RepresentationParameterTypeBase::IOR);
    model.coatParameter(9) = coatIor;
    EXPECT_EQ(model.getClearcoatIORResource(), coatIor);
    // Coat slot 9 stays filled, yet base slot 24 wins because it is looked up first.
    model.parameter(24) = baseIor;
    EXPECT_EQ(model.getClearcoatIORResource(), baseIor);

    const auto coatNormal
        = uniformResource({ 0.0f, 0.6f, 0.8f }, RepresentationParameterTypeBase::Normal);
    model.coatParameter(4) = coatNormal;
    EXPECT_EQ(model.getClearcoatNormalResource(), coatNormal);
}

// Width and height are maximised independently: 40 x 10 and 20 x 30 give 40 x 30, a size neither
// resource has. Including the 100 x 5 coat raises only the width, giving 100 x 30.
TEST(SvbrdfParameterTable, SizeIsTheLargestResourceAndTheCoatOnlyOnRequest)
{
    svbrdf model;
    EXPECT_EQ(model.getSizeMM(true), std::make_pair(0.0, 0.0));
    model.parameter(0) = sized(40.0, 10.0);
    model.parameter(5) = sized(20.0, 30.0);
    model.coatParameter(13) = sized(100.0, 5.0);
    EXPECT_EQ(model.getSizeMM(false), std::make_pair(40.0, 30.0));
    EXPECT_EQ(model.getSizeMM(true), std::make_pair(100.0, 30.0));
    EXPECT_EQ(model.getWidthMM(true), 100.0);
    EXPECT_EQ(model.getHeightMM(false), 30.0);
}

// After the item and key come the resource, a fallback used when it is null, and a factor. A
// product node is written only when two different operands remain.
TEST(SvbrdfParameterTable, StoreParameterWritesALeafOrAProduct)
{
    const auto colour
        = uniformResource({ 0.2f, 0.4f, 0.6f }, RepresentationParameterTypeBase::Color);
    const auto factor = uniformResource({ 2.0f }, RepresentationParameterTypeBase::Color);
    using Item = lumf::resource::LumfRepresentationItem;

    Item untouched;
    svbrdf::storeParameter(untouched, 0, nullptr, nullptr, nullptr);
    EXPECT_FALSE(untouched.hasResource(0));

    Item same;
    // The resource is passed as its own factor and must be stored once; a product would square it,
    // turning 0.2 into 0.04.
    svbrdf::storeParameter(same, 0, colour, nullptr, colour);
    ASSERT_TRUE(same.findResource(0, false));
    EXPECT_TRUE(same.findResource(0, false)->isLeaf());
    EXPECT_EQ(same.findResource(0, false)->getResource(), colour);

    Item fallback;
    svbrdf::storeParameter(fallback, 2, nullptr, colour, nullptr);
    ASSERT_TRUE(fallback.findResource(2, false));
    EXPECT_EQ(fallback.findResource(2, false)->getResource(), colour);

    Item product;
    svbrdf::storeParameter(product, 0, colour, nullptr, factor);
    const auto* stored = product.findResource(0, false);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->getKind(), ResourceOperatorTypeBase::Mul);
    const auto operands = stored->getOperands(false);
    // The size check is fatal because the operands are indexed next. Their order is resource
    // first, factor second.
    ASSERT_EQ(operands.size(), 2u);
    EXPECT_EQ(operands[0]->getResource(), colour);
    EXPECT_EQ(operands[1]->getResource(), factor);

    Item onlyFactor;
    svbrdf::storeParameter(onlyFactor, 0, nullptr, nullptr, factor);
    ASSERT_TRUE(onlyFactor.findResource(0, false));
    // A factor on its own becomes a plain leaf, not a product with one operand.
    EXPECT_TRUE(onlyFactor.findResource(0, false)->isLeaf());
}

} // namespace
