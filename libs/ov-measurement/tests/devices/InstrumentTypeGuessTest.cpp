/*
 * Runs one parameterised test over seven instrument families, each with a list of model texts and
 * the type its description class should guess from them. A template wraps each family's guess
 * function so that the results all become optional integers and fit into one table. The table is
 * built on first use and passed to the test registration, which makes one named test per family.
 * The cases pin down where the families differ: whether case counts, whether a code may stand
 * inside the text, and what may follow it.
 */
#include "families/FamilyTestSupport.h"

#include <ov/measurement/devices/Altair5CDeviceDescription.h>
#include <ov/measurement/devices/Altair5DeviceDescription.h>
#include <ov/measurement/devices/Altair9xDeviceDescription.h>
#include <ov/measurement/devices/Capella2DeviceDescription.h>
#include <ov/measurement/devices/LyraDeviceDescription.h>
#include <ov/measurement/devices/PolluxxDeviceDescription.h>
#include <ov/measurement/devices/RigelxDeviceDescription.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ov::measurement {
namespace {

using testing::latin1;

/// A model text and the type the family guesses from it, or none.
struct GuessCase {
    const wchar_t* modelText;
    // Empty means that the family must decline to guess. The enumerators convert to integers, so a
    // value has meaning only together with its family.
    std::optional<std::int32_t> type;
};

/// One family's guess and the model texts it is tried on.
struct FamilyGuesses {
    const char* family;
    // A plain function pointer is enough, since every entry is an instantiation of guessOf, which
    // captures nothing.
    std::optional<std::int32_t> (*guess)(const std::wstring& modelText);
    std::vector<GuessCase> cases;
};

// Each family returns an optional of its own type class. Reducing it to its number gives all
// families one signature, and an empty guess stays empty rather than turning into a number.
template <typename Description> std::optional<std::int32_t> guessOf(const std::wstring& modelText)
{
    const auto guessed = Description::guessInstrumentType(modelText);
    if (!guessed)
        return std::nullopt;
    return static_cast<std::int32_t>(guessed->value());
}

// The table is a local static, built by the first call, so it is ready whenever the registration
// at the end asks for it during static initialisation.
const std::vector<FamilyGuesses>& families()
{
    using Altair5C = Altair5CInstrumentType;
    using Altair5 = Altair5InstrumentType;
    using Altair9x = Altair9xInstrumentType;
    using Capella2 = Capella2InstrumentType;
    using Lyra = LyraInstrumentType;
    using Pollux = PolluxInstrumentType;
    using Rigelx = RigelxInstrumentType;
    // The rules differ by family. Altair9x finds a code inside the text, as in "my Tureis94 unit",
    // and prefers the longer Altair91_OEM for "Altair91+OEM". Lyra falls back to LY3100 for the
    // bare family name, yet "lyra" in lower case gives nothing. Capella2 and Altair5 ignore case
    // but match from the start of the text. Rigelx takes "rigel12" as a whole text, so "Rigel12
    // Pro" gives nothing, while its code in "ANK11-MH 12345" may be followed by more. For Polluxx,
    // "Pollux4L UV" must give the longer POLLUX4LUV.
    static const std::vector<FamilyGuesses> all = {
        { "Altair9x", guessOf<Altair9xDeviceDescription>,
            {
                { L"Altair91+OEM", Altair9x::Altair91_OEM },
                { L"Altair91_B rev 2", Altair9x::Altair91_B },
                { L"my Tureis94 unit", Altair9x::Tureis94 },
                { L"Altair91 Altair98", Altair9x::Altair91 },
                { L"altair96", std::nullopt },
                { L"", std::nullopt },
            } },
        { "Lyra", guessOf<LyraDeviceDescription>,
            {
                { L"Lyra LY3200", Lyra::LY3200 },
                { L"Lyra", Lyra::LY3100 },
                { L"model LY3100 rev", Lyra::LY3100 },
                { L"LY3200", Lyra::LY3200 },
                { L"lyra", std::nullopt },
                { L"", std::nullopt },
                { L"LY3300", std::nullopt },
            } },
        { "Altair5C", guessOf<Altair5CDeviceDescription>,
            {
                { L"ALPHARD", Altair5C::Altair5C_YV },
                { L"altair-5c", Altair5C::Altair5C_OV },
                { L"altair5c-ov 1234", Altair5C::Altair5C_OV },
                { L"Altair5C_YV", Altair5C::Altair5C_YV },
                { L"Altair-5C Plus", std::nullopt },
                { L"Alphard 2", std::nullopt },
                { L"", std::nullopt },
            } },
        { "Altair5", guessOf<Altair5DeviceDescription>,
            {
                // only the start of the model text counts
                { L"sr5a-qc 1234", Altair5::SR5A_QC },
                { L"SR3W-OV", Altair5::SR3W_OV },
                { L"SR5A_TK", Altair5::SR5A_TK },
                { L"SiriusSimulation v2", Altair5::SiriusSimulation },
                { L"SR5A", std::nullopt },
                { L"Altair SR5A_QC", std::nullopt },
                { L"", std::nullopt },
            } },
        { "Polluxx", guessOf<PolluxxDeviceDescription>,
            {
                { L"Pollux4 UV", Pollux::POLLUX4UV },
                { L"Pollux2L+RTL", Pollux::POLLUX2L_RTL },
                { L"Pollux4L", Pollux::POLLUX4L },
                { L"POLLUX4L_TEN 123", Pollux::POLLUX4L_TEN },
                { L"pollux4uv_ten", Pollux::POLLUX4UV_TEN },
                { L"Pollux4L UV", Pollux::POLLUX4LUV },
                { L"Unidentified Polluxx", std::nullopt },
                { L"", std::nullopt },
            } },
        { "Capella2", guessOf<Capella2DeviceDescription>,
            {
                { L"Capella2_Xp", Capella2::Capella2_Xp },
                { L"CAPELLA2_XP-B", Capella2::Capella2_Xp },
                { L"capella2_plus", Capella2::Capella2_Plus },
                { L"Capella2 Plus", Capella2::Capella2 }, // the blank stops the longer code
                { L"Capella 2 Plus", std::nullopt },
                { L"", std::nullopt },
            } },
        { "Rigelx", guessOf<RigelxDeviceDescription>,
            {
                { L"rigel12", Rigelx::ANK11_QC },
                { L"Rigel5", Rigelx::ANK6_WX },
                { L"NIHAL-6", Rigelx::ANK6_EB },
                { L"ANK11-MH 12345", Rigelx::ANK11_MH },
                { L"ank6_qc", Rigelx::ANK6_QC },
                { L"Mirach", std::nullopt },
                { L"Rigel12 Pro", std::nullopt },
                { L"", std::nullopt },
            } },
    };
    return all;
}

class InstrumentTypeGuessTest : public ::testing::TestWithParam<FamilyGuesses> { };

TEST_P(InstrumentTypeGuessTest, GuessesTheTypeFromTheModelText)
{
    const FamilyGuesses& family = GetParam();
    // EXPECT_EQ doesn't stop the loop, so one run reports all wrong guesses of a family. The model
    // text is added to the message because the compared numbers alone wouldn't tell which case
    // failed.
    for (const GuessCase& c : family.cases)
        EXPECT_EQ(family.guess(c.modelText), c.type) << '"' << latin1(c.modelText) << '"';
}

INSTANTIATE_TEST_SUITE_P(Families, InstrumentTypeGuessTest, ::testing::ValuesIn(families()),
    [](const ::testing::TestParamInfo<FamilyGuesses>& paramInfo) {
        // The family becomes the end of the test's name. GoogleTest accepts letters, digits and
        // underscores there and needs the names to be unique, which a new entry in the table must
        // respect.
        return paramInfo.param.family;
    });

} // namespace
} // namespace ov::measurement
