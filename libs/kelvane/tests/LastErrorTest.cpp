/*
 * Runs a list of calls that must fail and checks the text that KVGetLastErrorText gives after
 * each. Every entry tests its own failure value inside a lambda; the loop then compares the text
 * and makes one successful conversion that has to clear it. The entries share the handles and
 * arrays at the top of the test, which therefore have to live until the loop is done.
 */
#include <kelvane/KelvaneC.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

/// A call that answers its failure value, and the reason it must leave.
struct Refusal {
    // Printed with a failed expectation to tell which entry it was.
    const char* name;
    // Captures the test's local variables by reference, so it may run only inside the test that
    // built it.
    std::function<void()> call;
    // Only the beginning of the expected text; the real one may go on after it.
    std::string reason;
};

// The C functions keep their failure values; the reason is readable after
// the call, and a call that succeeds clears it.
TEST(LastErrorText, NamesTheReasonOfEachRefusal)
{
    const double lab[3] = { 50.0, 10.0, 10.0 };
    double out[30] = {};
    int count = -1;
    const std::vector<unsigned char> garbage(200, 0x5a);
    const void* data[1] = { garbage.data() };
    const uint64_t sizes[1] = { garbage.size() };
    const int grid[3] = { 5, 5, 5 };
    const int intents[1] = { 1 };
    const int interpolations[1] = { 0 };
    const unsigned char compensation[1] = { 0 };
    KVLUTObjectSettingsHandle settings = createLUTObjectSettings(2, 0, grid);
    // A negative knee still gives a handle here; the refusal comes only when createLUTObject uses
    // it.
    KVToneMapSettingsHandle badToneMap = KVCreateSimpleHSVToneMapSettings(-1.0, 2.0, 1.0);
    const Refusal refusals[] = {
        { "conversion", [&] { EXPECT_EQ(KVConvertLab2LCh(lab, nullptr), 0); },
            "a colour pointer is null" },
        { "difference", [&] { EXPECT_EQ(KVCalculateDeltaE2000(nullptr, lab, 1, 1, 1), -1.0); },
            "a colour pointer is null" },
        { "best match",
            [&] {
                // The pointers are null as well, yet the count of 0 is the reason expected, so the
                // order of the checks matters.
                EXPECT_EQ(KVComputeBestMatchUsingDeltaE94(
                              lab, 0, nullptr, nullptr, 1, nullptr, 1, 1, 1, nullptr, nullptr),
                    -1);
            },
            "a count is not positive" },
        { "centroid", [&] { EXPECT_EQ(KVCentroidGetForLab(nullptr), -1); },
            "the colour pointer is null" },
        { "harmony", [&] { EXPECT_EQ(KVHarmonyGetTriadic(lab, out, nullptr), 0); },
            "a colour pointer is null" },
        { "image", [&] { KVImageExtractLab(nullptr, 4, 4, 2, nullptr, &count); },
            "the output pointer is null" },
        { "LUT getter", [&] { EXPECT_EQ(getLUTSize(nullptr, 0), 0); }, "the handle is null" },
        { "LUT release", [&] { EXPECT_EQ(releaseLUTObject(nullptr), 0); }, "the handle is null" },
        { "LUT from garbage",
            [&] {
                // All pointers are valid here, so the failure has to come from the profile bytes.
                EXPECT_EQ(createLUTObject(1, data, sizes, settings, nullptr, intents,
                              interpolations, compensation),
                    nullptr);
            },
            "no table could be built from the profiles" },
        { "LUT without settings",
            [&] {
                EXPECT_EQ(createLUTObject(1, data, sizes, nullptr, nullptr, intents, interpolations,
                              compensation),
                    nullptr);
            },
            "an input pointer or handle is null" },
        { "tone map without curve",
            [&] {
                // The profile is garbage too, so the tone map has to be refused before the
                // profiles are reported.
                EXPECT_EQ(createLUTObject(1, data, sizes, settings, badToneMap, intents,
                              interpolations, compensation),
                    nullptr);
            },
            "the tone-map settings make no tone curve" },
        { "LUT getter of a null handle", [&] { EXPECT_EQ(getGamma(nullptr, 0), 0.0f); },
            "the handle is null" },
    };
    for (const Refusal& refusal : refusals) {
        refusal.call();
        // Copied at once, because the successful call below clears the text.
        const std::string reason = KVGetLastErrorText();
        EXPECT_EQ(reason.substr(0, refusal.reason.size()), refusal.reason) << refusal.name;
        double lch[3] = {};
        // Neighbouring entries can expect the same reason, as the LUT getter and LUT release do.
        // Clearing the text in between keeps one from passing on what the other left behind.
        ASSERT_EQ(KVConvertLab2LCh(lab, lch), 1);
        EXPECT_STREQ(KVGetLastErrorText(), "") << refusal.name;
    }
    KVReleaseToneMapSettings(badToneMap);
    releaseLUTObjectSettings(settings);
}

} // namespace
