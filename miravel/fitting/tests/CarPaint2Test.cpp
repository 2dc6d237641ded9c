/*
 * Checks the CarPaint2 evaluators and loaders against closed forms, symmetry, built-up files and
 * exact error texts. The evaluation tests fill a CarPaintBRDF in memory and call the evaluators
 * directly. The loading tests build a file with CarPaint2File, edit its nodes, and then load it
 * into a Loaded pair, either from nodes through loadRepresentation or from items through
 * loadRepresentationItem. Node edits come before the load that is meant to see them, and most
 * tests build their own file, so damage done in one does not reach another.
 */
#include "CarPaint2Fixture.h"

#include <miravel/cpa2/CarPaint2.h>

#include <lumf/MaterialFileError.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/resource/LumfRepresentationItem.h>
#include <miravel/brdf/ClearCoatModels.h>
#include <miravel/utils/Progress.h>
#include <ov/color/ColorTransform.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace MIRAVEL::cpa2 {
namespace {

using test::CarPaint2File;
using test::errorOf;
using test::up;

/// One Cook-Torrance lobe (w 1, m 0.3, F0 0.04), kd 0, a 1 x 1 table of 1.
CarPaintBRDF oneLobe(std::int32_t model)
{
    CarPaintBRDF brdf;
    brdf.model = model;
    brdf.lobeCount = 1;
    // The order is weight, roughness, F0. Tests that need a special lobe overwrite single fields
    // of this one afterwards.
    brdf.lobes[0] = { 1.0f, 0.3f, 0.04f };
    brdf.colorTable.resize(ov::ImageDimensions { 1, 1, 1, 1 });
    brdf.colorTable.getData()[0] = 1.0f;
    return brdf;
}

// Writes a unit vector above the surface. Drawing z uniformly spreads the directions evenly over
// the hemisphere's area, and the radius sqrt(1 - z^2) restores unit length. The floor of 0.05 on z
// matters because the reciprocity test divides by z: a direction at the horizon would blow up the
// quotient and its rounding error.
void direction(std::mt19937& random, float* d)
{
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const float z = 0.05f + 0.95f * unit(random);
    const float phi = 6.2831853f * unit(random);
    const float r = std::sqrt(1.0f - z * z);
    d[0] = r * std::cos(phi);
    d[1] = r * std::sin(phi);
    d[2] = z;
}

// --- evaluation ---------------------------------------------------------------------------

TEST(Cpa2Evaluation, OneCookTorranceLobeAtTheNormal)
{
    // With m = 0.3 and F0 = 0.04 the value is 0.04 / (3.14159 * 0.09) = 0.14147. The 1 x 1 table
    // of 1 and the light cosine of 1 leave it unchanged, so an error here comes from the lobe
    // itself.
    const CarPaintBRDF brdf = oneLobe(0);
    float value = 0.0f;
    evaluateBrdf(&value, 1.0f, brdf, nullptr, 1.0f, up, brdf.colorTable, up, up);
    // D = 1 / m^2, F = F0, G = 1: F0 / (pi m^2).
    EXPECT_NEAR(value, 0.1414711f, 1e-6f);
    // The second argument is a plain factor on the result: doubling it doubles the value, and the
    // tolerance doubles with it.
    evaluateBrdf(&value, 2.0f, brdf, nullptr, 1.0f, up, brdf.colorTable, up, up);
    EXPECT_NEAR(value, 2.0f * 0.1414711f, 2e-6f);
}

// evaluateBrdf returns a value that already contains the cosine of its last direction. Swapping a
// and b therefore gives different numbers, and they agree once each is divided by the z of the
// direction passed last: b[2] for ab, a[2] for ba.
TEST(Cpa2Evaluation, ValueOverLightCosineIsReciprocal)
{
    struct Case {
        const char* name;
        std::int32_t model;
        std::shared_ptr<brdf::ClearCoatTransmissionModel> coat;
    };
    const Case cases[] = {
        { "Cook-Torrance, no coat", 0, nullptr },
        { "GGX, no coat", 1, nullptr },
        { "Cook-Torrance, non-refractive coat", 0,
            std::make_shared<brdf::NonRefractiveCCTModel>() },
        { "GGX, non-refractive coat", 1, std::make_shared<brdf::NonRefractiveCCTModel>() },
    };
    // The generator is seeded once, outside the loop over the cases, so a run repeats its
    // directions while each case gets different ones. Adding or reordering cases changes the
    // directions of those that follow.
    std::mt19937 random(43);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CarPaintBRDF brdf = oneLobe(c.model);
        brdf.diffuse = 0.3f;
        brdf.lobeCount = 2;
        brdf.lobes[1] = { 0.5f, 0.6f, 0.1f };
        // A colour table that varies along both angles.
        brdf.colorTable.resize(ov::ImageDimensions { 4, 3, 1, 2 });
        // Distinct entries make a lookup that treats the two directions differently show up as a
        // broken symmetry, which a constant table would hide. The table has two channels, hence
        // the two floats in ab and ba.
        for (std::uint64_t i = 0; i < brdf.colorTable.getElementCount(); ++i)
            brdf.colorTable.getData()[i] = 0.5f + 0.1f * float(i);
        for (int trial = 0; trial < 200; ++trial) {
            float a[3];
            float b[3];
            direction(random, a);
            direction(random, b);
            float ab[2];
            float ba[2];
            evaluateBrdf(ab, 1.0f, brdf, c.coat, 1.5f, up, brdf.colorTable, a, b);
            evaluateBrdf(ba, 1.0f, brdf, c.coat, 1.5f, up, brdf.colorTable, b, a);
            // The tolerance is relative, 2e-4 of the quotient, plus 1e-6 so that values near 0 do
            // not demand more precision than float has.
            for (int k = 0; k < 2; ++k)
                ASSERT_NEAR(ab[k] / b[2], ba[k] / a[2], 2e-4f * std::fabs(ab[k] / b[2]) + 1e-6f)
                    << "trial " << trial;
        }
    }
}

// Inputs at the edge of the formulas must give exactly 0, a finite number or a named error, not a
// NaN that would spread through later sums.
TEST(Cpa2Evaluation, DegenerateLobesAndModels)
{
    CarPaintBRDF ggx = oneLobe(1);
    ggx.lobes[0].roughness = 0.0f;
    const float tilted[3] = { 0.6f, 0.0f, 0.8f };
    // Both directions are the same tilted vector, so the half vector is tilted too and lies off
    // the normal. A lobe of roughness 0 has no width there and must contribute exactly 0.
    EXPECT_EQ(evaluateGgxLobes(ggx, tilted, tilted), 0.0f);
    // A . H = (|A|^2 + A . B) / |A + B| is negative only for a short A
    // pointing against B.
    const float a[3] = { 0.0f, 0.0f, -0.1f };
    // With B = (0, 0, 1) the numbers are |A|^2 + A . B = 0.01 - 0.1 = -0.09 and |A + B| = 0.9, so
    // A . H = -0.1.
    const float* b = up;
    // The roughness has to leave 0 again, since the previous check shows that 0 alone already
    // yields 0 and would hide what this one is about.
    ggx.lobes[0].roughness = 0.4f;
    ggx.diffuse = 1.0f;
    EXPECT_EQ(evaluateGgxLobes(ggx, a, b), 0.0f);

    // The normalised Fresnel of an F0 of 0 divides by 1e-8, not by 0.
    for (const std::int32_t model : { 0, 1 }) {
        SCOPED_TRACE(model);
        CarPaintBRDF normalized = oneLobe(model);
        normalized.fresnelVariant
            = decode::FresnelVariant(FresnelVariantBase::Schlick1994Normalized);
        normalized.lobes[0].f0 = 0.0f;
        const float value = model == 0 ? evaluateCookTorranceLobes(normalized, tilted, up)
                                       : evaluateGgxLobes(normalized, tilted, up);
        EXPECT_TRUE(std::isfinite(value)) << value;
    }

    // Models 0 and 1 are the ones evaluateBrdf accepts; 2 is the first number beyond them.
    CarPaintBRDF invalid = oneLobe(2);
    float value = 0.0f;
    // EXPECT_THROW checks the type but not the text. The inner handler compares the message and
    // then rethrows, so that the outer macro still sees the exception.
    EXPECT_THROW(
        {
            try {
                evaluateBrdf(&value, 1.0f, invalid, nullptr, 1.0f, up, invalid.colorTable, up, up);
            } catch (const std::runtime_error& error) {
                EXPECT_STREQ(error.what(), "Invalid model");
                throw;
            }
        },
        std::runtime_error);
}

// --- loading from nodes -------------------------------------------------------------------

struct Loaded {
    // A load fills both halves: base receives the colour transforms and the light step, data
    // receives the BRDF, the flakes and the coating layer. Tests declare a new Loaded where values
    // left from an earlier load could mask a failure.
    CarPaintBase base;
    CarPaint2Data data;
};

// Loads from paint.root, whereas canLoad and most item loads in these tests start at paint.top.
// The target colour spec is sRGB_E and no progress listener is passed, so a null listener has to
// be accepted.
void loadNode(CarPaint2File::Paint& paint, Loaded& loaded)
{
    loaded.base.loadRepresentation(paint.root, 0, loaded.data, lumf::resource::ColorSpec::sRGB_E(),
        1, lumf::ImageOrigin(), nullptr);
}

TEST(Cpa2Loading, NodeWithoutFlakesLoadsItsLobesAndAnEmptyFlakeRecord)
{
    CarPaint2File file;
    CarPaint2File::Paint paint = file.addPaint(2);
    EXPECT_TRUE(CarPaintBase::canLoad(paint.top));
    EXPECT_FALSE(CarPaintBase::canLoad(nullptr));
    Loaded loaded;
    loadNode(paint, loaded);
    const CarPaintBRDF& brdf = loaded.data.brdf;
    EXPECT_EQ(brdf.model, 0);
    EXPECT_EQ(brdf.lobeCount, 2);
    EXPECT_FLOAT_EQ(brdf.diffuse, 0.2f);
    EXPECT_FLOAT_EQ(brdf.lobes[1].roughness, 0.3f);
    EXPECT_FLOAT_EQ(brdf.lobes[1].f0, 0.04f);
    // Held by the tabulated node itself: width d0, height d1.
    EXPECT_EQ(brdf.colorTable.getWidth(), 2u);
    EXPECT_EQ(brdf.colorTable.getHeight(), 1u);
    EXPECT_EQ(brdf.colorTable.getChannels(), 3u);
    // This has to be an ASSERT, because flakeTransform is compared with this pointer and
    // dereferenced a few lines below.
    ASSERT_TRUE(loaded.base.colorTableTransform);
    // Without flakes the flake transform is the very same object as the colour table's, not an
    // equal copy. The flake record still holds one patch, whose channel count matches that
    // transform's input, so code that reads the flakes needs no special case for a paint without
    // them.
    EXPECT_EQ(loaded.base.flakeTransform, loaded.base.colorTableTransform);
    EXPECT_EQ(loaded.base.lightSigma, 1.0f);
    ASSERT_EQ(loaded.data.flakes.patches.size(), 1u);
    EXPECT_EQ(loaded.data.flakes.patches[0].getChannels(),
        loaded.base.flakeTransform->getNumberOfInputChannels());
    EXPECT_EQ(loaded.data.flakes.numThetaF, 1u);

    // The class string is written on the root, yet canLoad is asked about the top node, so its
    // answer depends on the root's class and not just on the node it is given.
    paint.root->writeStringData("RepresentationClass", L"CarPaint");
    EXPECT_FALSE(CarPaintBase::canLoad(paint.top));
}

TEST(Cpa2Loading, FlakesSetTheLightStep)
{
    CarPaint2File file;
    CarPaint2File::Paint paint = file.addPaint(1);
    lumf::LumfFlakesBtfNode* flakes = file.addFlakes(*paint.top, 2, 2, 2, 3, { 0, 1 }, 1);
    // The light step is a quarter turn divided by NumThetaF: 9 steps over pi / 2 give pi / 18,
    // about 0.1745. Without flakes the previous test expects 1 instead.
    test::writeInt(*flakes, "NumThetaF", 9);
    Loaded loaded;
    loadNode(paint, loaded);
    EXPECT_FLOAT_EQ(loaded.base.lightSigma, float(3.14159265358979 / 18.0));
    ASSERT_EQ(loaded.data.flakes.patches.size(), 1u);
    EXPECT_EQ(loaded.data.flakes.patches[0].getDepth(), 2u);
    EXPECT_TRUE(loaded.base.flakeTransform);
}

/// Every progress value reported, in order.
class RecordingProgress final : public utils::ProgressListener {
public:
    std::vector<double> values;

    using utils::ProgressListener::setActionText;
    void log(const std::wstring&) override { }
    // Answering false lets the load run to its end, which the check for a final value of 1 depends
    // on.
    bool wasCanceled() override { return false; }
    void setProgress(double fraction) override { values.push_back(fraction); }
    // Declaring this override hides any other setActionText overloads of the base; the
    // using-declaration above keeps them visible.
    void setActionText(const std::wstring&) override { }
    utils::ThreadCount getThreadCount() override { return { 1, 0 }; }
};

// Five equal steps are worth 0.2 each. The colour table ends at 0.2 and the lobes at 0.4, which
// leaves 0.6 for the flakes. With two flake rows the first one ends at 0.4 + 0.6 / 2 = 0.7.
TEST(Cpa2Loading, ProgressRunsThroughFiveStepsWithTheFlakesInTheLastThree)
{
    CarPaint2File file;
    CarPaint2File::Paint paint = file.addPaint(1);
    file.addFlakes(*paint.top, 2, 1, 1, 3, { 0, 1 }, 2);
    Loaded loaded;
    RecordingProgress progress;
    loaded.base.loadRepresentation(paint.root, 0, loaded.data, lumf::resource::ColorSpec::sRGB_E(),
        1, lumf::ImageOrigin(), &progress);
    // An ASSERT stops the test here, since back() on an empty vector is undefined.
    ASSERT_FALSE(progress.values.empty());
    EXPECT_TRUE(std::is_sorted(progress.values.begin(), progress.values.end()));
    EXPECT_DOUBLE_EQ(progress.values.back(), 1.0);
    // Looks for the value within 1e-9 instead of comparing exactly, because sums of fractions such
    // as 0.2 are not exact in binary. Extra reports in between are allowed.
    const auto reported = [&](double value) {
        return std::any_of(progress.values.begin(), progress.values.end(),
            [value](double v) { return std::fabs(v - value) < 1e-9; });
    };
    // Colour table, lobes, then the first of two flake rows at half of the
    // flakes' range [0.4, 1].
    EXPECT_TRUE(reported(0.2));
    EXPECT_TRUE(reported(0.4));
    EXPECT_TRUE(reported(0.7));
}

// The extents { 2, 5, 3 } arrive as width 5 and height 2. A table held by the tabulated node
// itself keeps its first extent as the width, so the two ways of storing it differ in axis order,
// and mixing them up would swap the angles of the colour lookup.
TEST(Cpa2Loading, ColourTableBehindALookupTurnsItsAxes)
{
    CarPaint2File file;
    CarPaint2File::Paint paint = file.addPaint(1);
    // The node's own table has to go first, so that the lookup is what supplies the colours.
    paint.tabulated->removeData("Data");
    file.addData("table", std::vector<float>(2 * 5 * 3, 1.0f), { 2, 5, 3 });
    CarPaint2File::addLookup(*paint.tabulated, lumf::TabulatedBrdfData, { "table" });
    Loaded loaded;
    loadNode(paint, loaded);
    EXPECT_EQ(loaded.data.brdf.colorTable.getWidth(), 5u);
    EXPECT_EQ(loaded.data.brdf.colorTable.getHeight(), 2u);
    ASSERT_TRUE(loaded.data.brdf.colorSpec);

    // No transform leads from the table's colour spec into no target.
    Loaded untargeted;
    // The same file loaded with a null target spec has to fail, as this table carries a colour
    // spec of its own that must be converted.
    EXPECT_EQ(errorOf([&] {
        untargeted.base.loadRepresentation(
            paint.root, 0, untargeted.data, nullptr, 1, lumf::ImageOrigin(), nullptr);
    }),
        "CarPaint2 color table has an invalid color specification");
}

// Each case builds a new file with the given number of lobes, applies one damage to it, and
// compares the start of the error text.
TEST(Cpa2Loading, MalformedNodesFailWithTheirMessages)
{
    struct Case {
        const char* name;
        int lobes;
        // A plain function pointer, so the lambdas below cannot capture anything. Null means that
        // the lobe count alone makes the file invalid.
        void (*damage)(CarPaint2File&, CarPaint2File::Paint&);
        const char* expected;
    };
    const Case cases[] = {
        { "no lobe", 0, nullptr, "Unsupported number of lobes" },
        { "six lobes", 6, nullptr, "Unsupported number of lobes" },
        { "colour table with an extent 0", 1,
            [](CarPaint2File&, CarPaint2File::Paint& paint) {
                test::writeFloats(*paint.tabulated, "Data", {}, { 2, 0, 3 });
            },
            "Corrupt TabulatedBrdfNode" },
        { "colour table of two axes", 1,
            [](CarPaint2File&, CarPaint2File::Paint& paint) {
                test::writeFloats(*paint.tabulated, "Data", { 1, 1 }, { 1, 2 });
            },
            "Corrupt TabulatedBrdfNode" },
        { "old tabulated node", 1,
            [](CarPaint2File&, CarPaint2File::Paint& paint) {
                paint.tabulated->setVersion({ 1, 0, 0 }, false, false);
            },
            "Expected a TabulatedBrdfNode with at least Lumf Version 1.1.0" },
        { "other Fresnel variant", 1,
            [](CarPaint2File&, CarPaint2File::Paint& paint) {
                paint.specular->writeStringData("FresnelVariant", L"SimpleFresnel");
            },
            "Fresnel Parameters not compliant with specification" },
        { "lookup of a missing table", 1,
            [](CarPaint2File&, CarPaint2File::Paint& paint) {
                CarPaint2File::addLookup(*paint.tabulated, lumf::TabulatedBrdfData, { "none" });
            },
            "Cannot look-up the resource data for node " },
        { "other class", 1,
            [](CarPaint2File&, CarPaint2File::Paint& paint) {
                paint.root->writeStringData("RepresentationClass", L"CarPaint");
            },
            "Invalid representation class. Should be 'CarPaint2'" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CarPaint2File file;
        CarPaint2File::Paint paint = file.addPaint(c.lobes);
        if (c.damage)
            c.damage(file, paint);
        Loaded loaded;
        const std::string error = errorOf([&] { loadNode(paint, loaded); });
        // Compares just as many characters as expected has, because some messages go on with
        // details, such as the one that ends in "for node ". substr accepts a text shorter than
        // that, which then simply compares unequal.
        EXPECT_EQ(error.substr(0, std::string(c.expected).size()), c.expected) << error;
    }
}

// One file is loaded by both routes and must give the same lobes. The roughness of 1.3 also shows
// that the loaders do not cap it at 1.
TEST(Cpa2Loading, GgxLobesTakeColourLobeAndFresnelFromNodesAndItems)
{
    CarPaint2File file;
    CarPaint2File::Paint paint = file.addPaint(2, true);
    Loaded fromNode;
    loadNode(paint, fromNode);
    Loaded fromItem;
    fromItem.base.loadRepresentationItem(
        std::make_shared<lumf::resource::LumfRepresentationItem>(paint.top, nullptr), 0,
        fromItem.data, lumf::resource::ColorSpec::sRGB_E(), 1, lumf::ImageOrigin(), nullptr);
    for (const Loaded* loaded : { &fromNode, &fromItem }) {
        const CarPaintBRDF& brdf = loaded->data.brdf;
        EXPECT_EQ(brdf.model, 1);
        ASSERT_EQ(brdf.lobeCount, 2);
        EXPECT_FLOAT_EQ(brdf.lobes[1].weight, 1.0f);
        EXPECT_FLOAT_EQ(brdf.lobes[1].roughness, 1.3f);
        EXPECT_FLOAT_EQ(brdf.lobes[1].f0, 0.04f);
    }

    // Items read the colour and Fresnel value of every lobe, so their
    // resources must have as many components as each other.
    CarPaint2File uneven;
    CarPaint2File::Paint unevenPaint = uneven.addPaint(2, true);
    // The Fresnel lookup now names a single table while the paint has two lobes, so its component
    // count no longer matches the colour's.
    CarPaint2File::addLookup(*unevenPaint.specular, lumf::SpecularFresnel, { "fresnel0" });
    Loaded refused;
    EXPECT_EQ(errorOf([&] {
        refused.base.loadRepresentationItem(
            std::make_shared<lumf::resource::LumfRepresentationItem>(unevenPaint.top, nullptr), 0,
            refused.data, lumf::resource::ColorSpec::sRGB_E(), 1, lumf::ImageOrigin(), nullptr);
    }),
        "Corrupted SVBRDF model");
}

TEST(Cpa2Loading, ClearCoatFiltersGiveTheCoatingLayer)
{
    CarPaint2File file;
    CarPaint2File::Paint paint = file.addPaint(1, false, true);
    Loaded loaded;
    loadNode(paint, loaded);
    EXPECT_TRUE(loaded.data.coatingLayer.getItem());
    EXPECT_TRUE(loaded.data.coatingLayer.transmissionModel());
    EXPECT_EQ(loaded.data.brdf.lobeCount, 1);

    Loaded fromItem;
    // The item is kept outside the lambda so that its parameters can be changed between two loads.
    // loadItem captures by reference and sees those changes.
    const auto item = std::make_shared<lumf::resource::LumfRepresentationItem>(paint.root, nullptr);
    const auto loadItem = [&] {
        fromItem.base.loadRepresentationItem(item, 0, fromItem.data,
            lumf::resource::ColorSpec::sRGB_E(), 1, lumf::ImageOrigin(), nullptr);
    };
    loadItem();
    EXPECT_TRUE(fromItem.data.coatingLayer.getItem());
    EXPECT_EQ(fromItem.data.brdf.lobeCount, 1);

    // A refracting coat must say that it does not compress solid angles.
    item->setStringParameter("TransmissionModel", std::wstring(L"RefractiveDirac"));
    item->getParameters().erase("TransmissionVariant");
    EXPECT_EQ(errorOf(loadItem), "Solid angle compression not supported");

    const std::uint8_t yes = 1;
    const std::uint64_t one = 1;
    // On the node route, the flag set to true leads to the same message that the missing variant
    // gives on the item route.
    paint.coat->writeBooleanData("UseSolidAngleCompression", &yes, 1, &one);
    Loaded compressed;
    EXPECT_EQ(
        errorOf([&] { loadNode(paint, compressed); }), "Solid angle compression not supported");
}

// --- loading from items -------------------------------------------------------------------

TEST(Cpa2Loading, ItemsLoadLikeTheirNodes)
{
    CarPaint2File file;
    CarPaint2File::Paint paint = file.addPaint(3);
    paint.tabulated->removeData("Data");
    file.addData("table", std::vector<float>(2 * 5 * 3, 1.0f), { 2, 5, 3 });
    CarPaint2File::addLookup(*paint.tabulated, lumf::TabulatedBrdfData, { "table" });
    file.addFlakes(*paint.top, 2, 2, 2, 3, { 0, 1 }, 1);
    auto item = std::make_shared<lumf::resource::LumfRepresentationItem>(paint.top, nullptr);

    Loaded loaded;
    loaded.base.loadRepresentationItem(
        item, 0, loaded.data, lumf::resource::ColorSpec::sRGB_E(), 1, lumf::ImageOrigin(), nullptr);
    const CarPaintBRDF& brdf = loaded.data.brdf;
    EXPECT_EQ(brdf.model, 0);
    EXPECT_EQ(brdf.lobeCount, 3);
    EXPECT_FLOAT_EQ(brdf.diffuse, 0.2f);
    EXPECT_FLOAT_EQ(brdf.lobes[2].weight, 1.0f);
    EXPECT_EQ(brdf.colorTable.getWidth(), 5u);
    EXPECT_EQ(brdf.colorTable.getHeight(), 2u);
    ASSERT_EQ(loaded.data.flakes.patches.size(), 1u);
    EXPECT_EQ(loaded.data.flakes.patches[0].getDepth(), 2u);

    // The item loader wants the tabulated item's "Type" spelled out.
    auto* tabulated = item->findChild(12)->findChild(6);
    ASSERT_TRUE(tabulated);
    // Erasing the parameter changes the item that is loaded next, not the file. The message speaks
    // of the version although the missing "Type" is the cause.
    tabulated->getParameters().erase("Type");
    Loaded untyped;
    EXPECT_EQ(errorOf([&] {
        untyped.base.loadRepresentationItem(item, 0, untyped.data,
            lumf::resource::ColorSpec::sRGB_E(), 1, lumf::ImageOrigin(), nullptr);
    }),
        "Expected a TabulatedBrdfNode with at least Lumf Version 1.1.0");
}

} // namespace
} // namespace MIRAVEL::cpa2
