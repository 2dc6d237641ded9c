/*
 * Checks that the logger is one shared object with a channel of its own, and that obtaining it
 * leaves the logging core switched off.
 */
#include <Libraries/Basics/MiravelLogger.h>

#include <gtest/gtest.h>

using namespace base::logging;

TEST(MiravelLogger, AddsItsChannelOnceAndLeavesTheFixedOnesAndTheCoreOff)
{
    MIRAVEL::utils::Logger& logger = getMiravelLogger();
    EXPECT_EQ(&logger, &getMiravelLogger());
    EXPECT_FALSE(getCore()->get_logging_enabled());
    const Channel channel(std::wstring(L"MIRAVEL"));
    EXPECT_TRUE(channel.isSetButUnknown());
    EXPECT_EQ(channel.wstring(), L"MIRAVEL");
    EXPECT_EQ(Channel(std::wstring(L"Lumf")).value(), Channel::Lumf);
    EXPECT_EQ(Channel(std::wstring(L"decode")).value(), Channel::decode);
    bool evaluated = false;
    auto sideEffect = [&evaluated] {
        evaluated = true;
        return "text";
    };
    // With the core off no record is opened, so the streamed operands are not even evaluated.
    MIRAVEL_LOG(logger, Severity::error) << sideEffect();
    EXPECT_FALSE(evaluated);
}
