/*
 * Reads memory sizes from /proc/meminfo and fetches the colour profile of the monitor at a point
 * from the X server. The profile comes as a property of the root window, named after the number of
 * the monitor nearest to the point, and is written to a file in the user's cache folder, whose
 * path is returned. Failures do not reach the caller as errors: a memory size becomes 0 and the
 * profile path empty.
 */
#include <miravel/utils/SystemInfo.h>

#include <miravel/utils/TemporaryFile.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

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
        // The colon makes the key match the whole field name, not just the start of a longer one.
        if (line.rfind(key + ":", 0) != 0)
            continue;
        // The kernel lists kibibytes: "MemTotal: 2048 kB" gives 2097152 bytes.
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
    // True asks only for an existing atom, so a name that nobody has used gives None and is not
    // added to the server.
    const Atom atom = XInternAtom(display, name, True);
    if (atom == None)
        return {};
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned char> bytes;
    // The length counts 32-bit units, so up to 256 MiB are read; with format 8 each item is one
    // byte, which makes count the size.
    if (XGetWindowProperty(display, DefaultRootWindow(display), atom, 0, 64L * 1024 * 1024, False,
            AnyPropertyType, &type, &format, &count, &remaining, &data)
            == Success
        && data && format == 8)
        bytes.assign(data, data + count);
    if (data)
        XFree(data);
    return bytes;
}

/// The monitor whose area is nearest to (x, y), by the server's monitor
/// order (0 without the monitor extension); the first one wins a tie.
int nearestMonitor(Display* display, int x, int y)
{
    int eventBase = 0;
    int errorBase = 0;
    if (!XRRQueryExtension(display, &eventBase, &errorBase))
        return 0;
    int count = 0;
    XRRMonitorInfo* monitors = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
    int nearest = 0;
    long long best = -1;
    for (int i = 0; i < count; ++i) {
        const XRRMonitorInfo& m = monitors[i];
        // 0 inside the monitor's columns, else the distance to the nearest one: for columns 0 to
        // 1919, x = 2000 gives 81.
        const long long dx = x < m.x ? m.x - x : (x >= m.x + m.width ? x - (m.x + m.width - 1) : 0);
        const long long dy
            = y < m.y ? m.y - y : (y >= m.y + m.height ? y - (m.y + m.height - 1) : 0);
        const long long distance = dx * dx + dy * dy;
        // best is -1 until the first monitor is measured.
        if (best < 0 || distance < best) {
            best = distance;
            nearest = i;
        }
    }
    if (monitors)
        XRRFreeMonitors(monitors);
    return nearest;
}

std::filesystem::path cacheFolder()
{
    // A variable that is set but empty counts as unset.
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

std::filesystem::path getMonitorIccProfilePath(int x, int y)
{
    try {
        const char* displayName = std::getenv("DISPLAY");
        if (!displayName || !*displayName)
            return {};
        std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
        if (!display)
            return {};
        // Monitor 0 keeps its profile in "_ICC_PROFILE", monitor n in
        // "_ICC_PROFILE_n".
        const int monitor = nearestMonitor(display.get(), x, y);
        const std::string property = monitor == 0 ? std::string("_ICC_PROFILE")
                                                  : "_ICC_PROFILE_" + std::to_string(monitor);
        const std::vector<unsigned char> profile
            = readRootProperty(display.get(), property.c_str());
        const std::filesystem::path folder = cacheFolder();
        if (profile.empty() || folder.empty())
            return {};
        std::filesystem::create_directories(folder);
        const std::filesystem::path target
            = folder / ("monitor-" + std::to_string(monitor) + ".icc");
        TemporaryFileBeside temporary(target);
        {
            // The inner scope closes the stream before commit, and a failed write, such as on a
            // full disk, returns before commit is reached.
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
