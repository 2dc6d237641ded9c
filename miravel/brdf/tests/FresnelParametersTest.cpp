/*
 * Checks the life of one Fresnel parameter in a fit: its range, its start value, the change to the
 * optimiser's variable and back, and the penalty for leaving the range. The variable falls as the
 * parameter rises, so lower and upper bounds swap when converted. Setting a user start value or
 * narrowing the bounds changes the model object, and later calls on that object see it. The GGX
 * and Cook-Torrance families differ on purpose in which of these changes they accept.
 */
#include <miravel/brdf/CookTorranceBrdfModels.h>
#include <miravel/brdf/GGXBrdfModels.h>
#include <miravel/brdf/WardBrdfModels.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

// The Fresnel parameter of the microfacet models: its range, start values,
// the user's start value, the narrowed upper bound and the optimiser variable.

namespace MIRAVEL::brdf {
namespace {

using Ggx = GGXBrdfModelSmithFSchlick<float, 1, 0>;
using Classic = CookTorranceBrdfModelClassic<float, 1, 1>;
using Schlick = CookTorranceBrdfModelFSchlick<float, 1, 1>;
using SchlickNormalized = CookTorranceBrdfModelFSchlickNormalized<float, 1, 0>;

// The variable is 0 at a parameter of 1, positive below it and negative above it, where the index
// range of the full term lies.
TEST(FresnelParameters, TheVariableAndItsInverse)
{
    EXPECT_FLOAT_EQ(fresnelVariable(1.0f), 0.0f);
    EXPECT_FLOAT_EQ(fresnelVariable(0.015f), 57.69797f);
    EXPECT_FLOAT_EQ(fresnelVariable(5.0f), -0.8311353f);
    // The tolerance grows with the value above 1, since float rounding does too: for 5 it is 1e-5.
    for (const float f0 : { 0.015f, 0.04f, 0.5f, 1.0f, 1.4f, 5.0f })
        EXPECT_NEAR(fresnelFromVariable(fresnelVariable(f0)), f0, 2e-6f * std::max(f0, 1.0f));
}

// The full term takes an index from 1 to 5, the other three models an F0 from 0.015 to 1.
TEST(FresnelParameters, RangesByClass)
{
    struct Case {
        const char* what;
        const FresnelBounds<float>& bounds;
        float f0Min, f0Max;
    };
    // The cases hold references to the bounds, so the models are named objects that outlive the
    // loop.
    const Ggx ggx;
    const Ward92BrdfModel<float, 1, 1, 0> ward;
    const Classic classic;
    const Schlick schlick;
    for (const Case& c : { Case { "GGX", ggx.getFresnelBounds(), 0.015f, 1.0f },
             Case { "Ward", ward.getFresnelBounds(), 0.015f, 1.0f },
             Case { "full term", classic.getFresnelBounds(), 1.0f, 5.0f },
             Case { "Schlick", schlick.getFresnelBounds(), 0.015f, 1.0f } }) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.bounds.f0Min, c.f0Min);
        EXPECT_EQ(c.bounds.f0Max, c.f0Max);
        // The smallest variable comes from the largest parameter. For the full term this is
        // fresnelVariable(5), about -0.83, and the maximum is 0.
        EXPECT_FLOAT_EQ(c.bounds.fresnelVariableMin, fresnelVariable(c.f0Max));
        EXPECT_FLOAT_EQ(c.bounds.fresnelVariableMax, fresnelVariable(c.f0Min));
        EXPECT_EQ(c.bounds.fresnelUnboundedMin, c.bounds.fresnelVariableMin);
        EXPECT_EQ(c.bounds.fresnelUnboundedMax, c.bounds.fresnelVariableMax);
    }
    // -1 lies outside both ranges and so can stand for no user value.
    EXPECT_EQ(classic.getInitialUserF0(), -1.0f);
    EXPECT_EQ(ggx.getInitialUserF0(), -1.0f);
}

// Mode 1 asks for the user's value and falls back on the class's own start while none is set. Mode
// 2 matters to the normalised Schlick term, which then starts at 1.
TEST(FresnelParameters, StartValues)
{
    struct Case {
        const char* what;
        const LambertBasedBrdfModel<float>& model;
        int mode;
        float expected;
    };
    const Ggx ggx;
    const Classic classic;
    const Schlick schlick;
    const SchlickNormalized normalized;
    const Case cases[] = {
        { "GGX", ggx, 0, 1.0f },
        { "GGX ignores the mode", ggx, 1, 1.0f },
        { "full term", classic, 0, 1.4f },
        { "full term, no user value yet", classic, 1, 1.4f },
        { "Schlick, no user value yet", schlick, 1, 0.03f },
        { "Schlick, mode 2", schlick, 2, 0.03f },
        { "normalised Schlick, mode 2", normalized, 2, 1.0f },
        { "normalised Schlick, another mode", normalized, 7, 0.03f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // -1 is no valid start, so an output left unwritten would fail the comparison.
        float out = -1.0f;
        c.model.initFresnelParameters(&out, c.mode);
        EXPECT_FLOAT_EQ(out, c.expected);
    }

    Schlick withUserValue;
    withUserValue.setInitialFresnelValue(0.5f);
    float out = 0.0f;
    withUserValue.initFresnelParameters(&out, 1);
    EXPECT_EQ(out, 0.5f);
    // The stored 0.5 is used in mode 1 alone; mode 0 still gives 0.03.
    withUserValue.initFresnelParameters(&out, 0);
    EXPECT_EQ(out, 0.03f);
}

TEST(FresnelParameters, UserStartValueIsClampedWithAWarning)
{
    // The two models have different types, so each case reaches its model through a pair of
    // functions.
    struct Case {
        const char* what;
        std::function<void(float)> set;
        std::function<float()> stored;
        float value, expected;
        const char* printed;
    };
    Schlick schlick;
    Classic classic;
    // The lambdas capture the models by reference. The first two cases share one object, so the
    // second also shows that a new value replaces the 0.5 stored before.
    const auto setSchlick = [&](float value) { schlick.setInitialFresnelValue(value); };
    const auto schlickValue = [&] { return schlick.getInitialUserF0(); };
    const Case cases[] = {
        { "inside", setSchlick, schlickValue, 0.5f, 0.5f, "" },
        { "below", setSchlick, schlickValue, 0.01f, 0.015f,
            "Warning: Initial user F0 value clamped to [0.015,1].\n" },
        { "above the full term's range",
            [&](float value) { classic.setInitialFresnelValue(value); },
            [&] { return classic.getInitialUserF0(); }, 7.0f, 5.0f,
            "Warning: Initial user F0 value clamped to [1,5].\n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The capture must start before the setter runs, and reading it ends it, so every case
        // opens its own. An empty expectation means that the setter stayed silent.
        testing::internal::CaptureStdout();
        c.set(c.value);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
        EXPECT_EQ(c.stored(), c.expected);
    }

    Ggx ggx;
    testing::internal::CaptureStdout();
    // 0.01 is below GGX's minimum of 0.015, yet nothing is printed, because there is no stored
    // value to clamp.
    ggx.setInitialFresnelValue(0.01f);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "GGX keeps no start value";
}

// Lowering the upper F0 bound affects the start value and the variable's range. The requested
// bound is itself clamped to 0.015 to 1.
TEST(FresnelParameters, NarrowedUpperBound)
{
    Ggx ggx;
    ggx.updateFresnelBounds(0.5f);
    float out = 0.0f;
    ggx.initFresnelParameters(&out, 0);
    // The start is 0.45, nine tenths of the new bound, while the untouched range starts at 1.
    EXPECT_FLOAT_EQ(out, 0.45f);
    EXPECT_FLOAT_EQ(ggx.getFresnelBounds().fresnelVariableMin, fresnelVariable(0.5f));
    EXPECT_FLOAT_EQ(ggx.getFresnelBounds().fresnelVariableMax, fresnelVariable(0.015f));

    // Asking for 2 brings the bound back to 1, so an earlier narrowing to 0.5 is not permanent.
    ggx.updateFresnelBounds(2.0f);
    EXPECT_EQ(ggx.getFresnelBounds().f0Max, 1.0f);
    ggx.updateFresnelBounds(0.001f);
    EXPECT_EQ(ggx.getFresnelBounds().f0Max, 0.015f);
    EXPECT_EQ(ggx.getFresnelBounds().fresnelVariableMin, ggx.getFresnelBounds().fresnelVariableMax);
    // The range has shrunk to one point. Reflecting at the bounds has no room here, so any
    // variable tried must still come back as 0.015.
    for (const float variable : { -3.0f, 0.0f, 57.0f, 100.0f }) {
        float restored = 0.0f;
        ggx.restoreFresnelParametersForBoundedOptimization(&variable, &restored);
        EXPECT_NEAR(restored, 0.015f, 1e-6f) << variable;
    }

    Schlick schlick;
    // The call is accepted but has no effect on this class.
    schlick.updateFresnelBounds(0.5f);
    EXPECT_EQ(schlick.getFresnelBounds().f0Max, 1.0f) << "Cook-Torrance keeps its range";
}

TEST(FresnelParameters, OptimiserVariableAndPenalty)
{
    const Ggx ggx;
    for (const float f0 : { 0.015f, 0.04f, 0.3f, 1.0f }) {
        float variable = 0.0f;
        float restored = 0.0f;
        ggx.prepareFresnelParametersForBoundedOptimization(&f0, &variable);
        EXPECT_FLOAT_EQ(variable, fresnelVariable(f0));
        ggx.restoreFresnelParametersForBoundedOptimization(&variable, &restored);
        EXPECT_NEAR(restored, f0, 1e-6f);
    }
    const FresnelBounds<float>& bounds = ggx.getFresnelBounds();
    // A variable of max + 1 is mirrored to max - 1 instead of being cut off at the bound.
    const float beyond = bounds.fresnelVariableMax + 1.0f;
    float restored = 0.0f;
    ggx.restoreFresnelParametersForBoundedOptimization(&beyond, &restored);
    EXPECT_NEAR(restored, fresnelFromVariable(bounds.fresnelVariableMax - 1.0f), 1e-6f)
        << "reflected at the bound it crossed";

    const float inside = 10.0f;
    EXPECT_EQ(ggx.fresnelBoundPenalty(&inside), 0.0f);
    // The variable's minimum is 0, so this is -0.5 and the penalty is (e^0.5 - 1) * 10000, about
    // 6487. The term is 0 at the bound itself, so the penalty sets in without a jump.
    const float below = bounds.fresnelVariableMin - 0.5f;
    EXPECT_FLOAT_EQ(ggx.fresnelBoundPenalty(&below), (std::exp(0.5f) - 1.0f) * 10000.0f);
}

// For plain Cook-Torrance Schlick the colour is multiplied by F0, so it may rise to 1 / F0: 25 *
// 0.04 = 1. An F0 of 0 is raised to 0.015 first, which keeps the bound finite. The other models
// tried stay at 1.
TEST(FresnelParameters, SpecularColorUpperBound)
{
    EXPECT_FLOAT_EQ(Schlick().getSpecularColorUpperBound(0.04f), 25.0f);
    EXPECT_FLOAT_EQ(Schlick().getSpecularColorUpperBound(0.0f), 1.0f / 0.015f);
    EXPECT_EQ(SchlickNormalized().getSpecularColorUpperBound(0.04f), 1.0f);
    EXPECT_EQ(Ggx().getSpecularColorUpperBound(0.04f), 1.0f);
    EXPECT_EQ((Ward92BrdfModel<float, 0, 1, 0>().getSpecularColorUpperBound(0.04f)), 1.0f);
}

} // namespace
} // namespace MIRAVEL::brdf
