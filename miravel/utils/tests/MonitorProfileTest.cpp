/*
 * Puts a made-up profile into the _ICC_PROFILE property of the X root window and checks that
 * getMonitorIccProfilePath writes the same bytes to a file below XDG_CACHE_HOME, or returns an
 * empty path when the property is absent. It needs an X display that opens and is skipped
 * otherwise.
 */
#include <miravel/utils/SystemInfo.h>

#include "TestTools.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

using MIRAVEL::utils::getMonitorIccProfilePath;

namespace {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

} // namespace

TEST(MonitorProfile, TheRootWindowsProfileIsWrittenToTheUsersCache)
{
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    if (!display)
        GTEST_SKIP() << "the X display does not open";
    MIRAVEL::utils::test::ScratchFolder scratch;
    ::setenv("XDG_CACHE_HOME", scratch.path().c_str(), 1);

    const Atom atom = XInternAtom(display.get(), "_ICC_PROFILE", False);
    XDeleteProperty(display.get(), DefaultRootWindow(display.get()), atom);
    // Xlib buffers requests; the sync makes the server carry out the deletion before the function
    // looks for the property.
    XSync(display.get(), False);
    EXPECT_EQ(getMonitorIccProfilePath(10, 10), std::filesystem::path());

    // The explicit length is needed because the data starts with a zero byte, at which a plain C
    // string would end.
    const std::string profile("\0\1profile bytes\xff", 17);
    XChangeProperty(display.get(), DefaultRootWindow(display.get()), atom, XA_CARDINAL, 8,
        PropModeReplace, reinterpret_cast<const unsigned char*>(profile.data()),
        static_cast<int>(profile.size()));
    XSync(display.get(), False);
    const std::filesystem::path path = getMonitorIccProfilePath(10, 10);
    // Removed before the assertions, since a failing ASSERT would leave the test with the property
    // still set.
    XDeleteProperty(display.get(), DefaultRootWindow(display.get()), atom);
    XSync(display.get(), False);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.filename(), "monitor-0.icc");
    EXPECT_EQ(path.parent_path().parent_path(), scratch.path());
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), profile);
}
