/*
 * Checks the sample count that getSupportedNumMultisamples() gives for a request, with the vendor
 * name either passed in through a callable or left out. The first test runs without a GL context
 * and so uses no fixture; the others get theirs from GLTest.
 */
#include "HeadlessGL.h"
#include "LogCapture.h"

#include <miravel/mview/MultisampleSupport.h>

#include <GL/glew.h>

#include <string>
#include <vector>

namespace MIRAVEL::mview {
namespace {

TEST(MultisampleSupport, WithoutAContextItIsMinusOneAndLogged)
{
    lumf::test::LogCapture log;
    EXPECT_EQ(getSupportedNumMultisamples(4, [] { return static_cast<const char*>(nullptr); }), -1);
    EXPECT_EQ(log.texts(base::logging::Severity::error),
        std::vector<std::wstring> {
            L"getSupportedNumMultisamples() called without OpenGL context" });
}

using MultisampleCounts = test::GLTest;

TEST_F(MultisampleCounts, TheAvoidedVendorGetsNoneWhateverItsCase)
{
    for (const char* vendor : { "INTEL", "Intel Open Source Technology Center", "intel" })
        EXPECT_EQ(getSupportedNumMultisamples(8, [vendor] { return vendor; }), 0) << vendor;
    // A vendor whose name only contains the prefix takes the general branch.
    EXPECT_GT(getSupportedNumMultisamples(1, [] { return "Not Intel"; }), 0);
}

TEST_F(MultisampleCounts, OtherwiseOneBelowTheContextsMaximum)
{
    GLint maximum = 0;
    glGetIntegerv(GL_MAX_FRAMEBUFFER_SAMPLES, &maximum);
    // With a maximum of 1 the limit would be 0, and a request for 1 could not give 1.
    ASSERT_GT(maximum, 1);
    // A maximum of 8 would turn 1000 into 7.
    EXPECT_EQ(getSupportedNumMultisamples(1000), maximum - 1);
    EXPECT_EQ(getSupportedNumMultisamples(1), 1);
    EXPECT_EQ(getSupportedNumMultisamples(0), 0);
}

} // namespace
} // namespace MIRAVEL::mview
