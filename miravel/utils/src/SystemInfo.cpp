#include <miravel/utils/SystemInfo.h>

#include "TemporaryFile.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace MIRAVEL::utils {

namespace {

std::uint64_t readMemInfo(const std::string& key)
{
    std::ifstream in("/proc/meminfo");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key + ":", 0) != 0)
            continue;
        std::istringstream fields(line.substr(key.size() + 1));
        std::uint64_t kilobytes = 0;
        if (fields >> kilobytes)
            return kilobytes * 1024;
    }
    return 0;
}

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

std::vector<unsigned char> readRootProperty(Display* display, const char* name)
{
    const Atom atom = XInternAtom(display, name, True);
    if (atom == None)
        return {};
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned char> bytes;
    if (XGetWindowProperty(display, DefaultRootWindow(display), atom, 0, 64L * 1024 * 1024, False,
            AnyPropertyType, &type, &format, &count, &remaining, &data)
            == Success
        && data && format == 8)
        bytes.assign(data, data + count);
    if (data)
        XFree(data);
    return bytes;
}

std::filesystem::path cacheFolder()
{
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache)
        return std::filesystem::path(cache) / "lumf-viewer";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".cache" / "lumf-viewer";
    return {};
}

} // namespace

std::uint64_t getAvailablePhysicalMemory()
{
    return readMemInfo("MemAvailable");
}

std::uint64_t getTotalPhysicalMemory()
{
    return readMemInfo("MemTotal");
}

std::filesystem::path getMonitorIccProfilePath(int, int)
{
    try {
        const char* displayName = std::getenv("DISPLAY");
        if (!displayName || !*displayName)
            return {};
        std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
        if (!display)
            return {};
        // Without a monitor layout extension the whole screen is monitor 0,
        // whose profile the "_ICC_PROFILE" property holds.
        const std::vector<unsigned char> profile = readRootProperty(display.get(), "_ICC_PROFILE");
        const std::filesystem::path folder = cacheFolder();
        if (profile.empty() || folder.empty())
            return {};
        std::filesystem::create_directories(folder);
        const std::filesystem::path target = folder / "monitor-0.icc";
        TemporaryFileBeside temporary(target);
        {
            std::ofstream out(temporary.path(), std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(profile.data()),
                static_cast<std::streamsize>(profile.size()));
            if (!out.flush())
                return {};
        }
        return temporary.commit() ? target : std::filesystem::path();
    } catch (...) {
        return {};
    }
}

} // namespace MIRAVEL::utils
