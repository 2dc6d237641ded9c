/*
 * Checks name lookup in both directions and the state of the shared logging core.
 */
#include <Libraries/Basics/Logging.h>

#include <gtest/gtest.h>

using namespace base::logging;

TEST(BasicsLogging, SeveritiesAndChannelsHaveTheirNames)
{
    EXPECT_EQ(Severity(Severity::value_type(4)).wstring(), L"error");
    // Values run from 0 (trace) to 5 (fatal), so 6 is the first one outside.
    EXPECT_FALSE(Severity(Severity::value_type(6)).isSet());
    EXPECT_EQ(Channel(std::wstring(L"Lumf")).value(), Channel::Lumf);
    EXPECT_EQ(Channel(std::wstring(L"decode")).value(), Channel::decode);
    // A name outside the table still counts as set.
    EXPECT_TRUE(Channel(std::wstring(L"MIRAVEL")).isSetButUnknown());
    EXPECT_FALSE(Channel().isSet());
}

TEST(BasicsLogging, TheCoreIsSwitchedOffOnFirstUse)
{
    const auto& core = getCore();
    EXPECT_FALSE(core->get_logging_enabled());
    EXPECT_EQ(core.get(), getCore().get());
}
