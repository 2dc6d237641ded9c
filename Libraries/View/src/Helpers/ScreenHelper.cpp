/*
 * Keeps one helper for each screen, with the color space and tone mapping parameters that fit its
 * display profile. forScreen and forWidget find or create the helper in a registry shared by the
 * whole process and guarded by a mutex. The constructor tries the system's profile, then the
 * default one, and settles for sRGB with a plain gamma if no profile can be used. When a screen is
 * destroyed its helper leaves the registry, while callers that still hold the shared pointer keep
 * theirs alive.
 */
#include <Libraries/View/Helpers/ScreenHelper.h>

#include <Libraries/Basics/DataPaths.h>
#include <Libraries/Basics/MiravelLogger.h>
#include <Libraries/Basics/PathText.h>
#include <Libraries/View/Helpers/TextConversions.h>
#include <Libraries/View/Helpers/WindowHelpers.h>

#include <lumf/resource/ColorSpaceNonlinear_sRGB.h>
#include <lumf/resource/Illuminants.h>

#include <miravel/utils/ColorSpaceNonlinear_IccProfile.h>
#include <miravel/utils/SystemInfo.h>

#include <lcms2.h>

#include <QGuiApplication>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>

#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>

namespace Libraries::View::Helpers {

namespace {

// The simple HSV tone map of the display LUT: knee, scale, shape.
constexpr float toneMapKnee = 0.3f;
constexpr float toneMapScale = 1.8f;
constexpr float toneMapShape = 0.4f;
// e^0.6: the scene views' exposure mapping e^(2x - 1) at exposure 0.8.
constexpr float profileColorScale = 1.8221188f;

// The map keys are plain pointers, so onScreenRemoved has to drop an entry before its address can
// be reused by a new screen. The QPointer becomes null by itself when its screen is destroyed.
struct ScreenRegistry {
    std::mutex mutex;
    std::map<QScreen*, std::shared_ptr<ScreenHelper>> helpers;
    QPointer<QScreen> initialScreen;
};

ScreenRegistry& registry()
{
    // Created on first use, which C++ makes safe to do from several threads.
    static ScreenRegistry instance;
    return instance;
}

ov::Chromaticity whiteD65()
{
    return lumf::resource::whitePointOfIlluminant(
        lumf::resource::Illuminant(lumf::resource::Illuminant::D65));
}

/// Profiles without a chromatic adaptation tag leave the LUT guessing the
/// display's white, so only those with one are taken.
bool hasChromaticAdaptation(const std::vector<std::uint8_t>& bytes)
{
    cmsHPROFILE profile
        = cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size()));
    if (!profile)
        return false;
    const bool found = cmsIsTag(profile, cmsSigChromaticAdaptationTag);
    cmsCloseProfile(profile);
    return found;
}

// The screen is null when the application has no primary screen to fall back on.
std::wstring screenName(QScreen* screen)
{
    return screen ? screen->name().toStdWString() : std::wstring(L"(null)");
}

void log(base::logging::Severity::value_type severity, const std::wstring& message)
{
    MIRAVEL_LOG(base::logging::getMiravelLogger(), severity) << message;
}

} // namespace

// Starting from sRGB keeps m_colorSpace valid however the profile loading below ends.
ScreenHelper::ScreenHelper(QScreen* screen)
    : m_colorSpace(std::make_shared<lumf::resource::ColorSpaceNonlinear_sRGB>(false, 0, whiteD65()))
{
    if (screen) {
        // The system is asked for a profile by position, so the screen's corner stands for the
        // screen.
        const QPoint corner = screen->geometry().topLeft();
        m_systemProfilePath = MIRAVEL::utils::getMonitorIccProfilePath(corner.x(), corner.y());
    }
    Bytes bytes;
    if (!m_systemProfilePath.empty()) {
        bytes = readFileData(m_systemProfilePath);
        // Dropping the bytes sends an unsuitable profile down the same way as a missing one, to
        // the default. m_systemProfilePath still names the system's profile, while m_profilePath
        // names the one chosen here.
        if (bytes && !hasChromaticAdaptation(*bytes))
            bytes.reset();
    }
    const std::wstring creating
        = L"ScreenHelper: creating instance for screen " + screenName(screen);
    if (bytes) {
        log(base::logging::Severity::info,
            creating + L" using system display profile '"
                + Libraries::Basics::toDisplayWString(m_systemProfilePath.filename()) + L"'");
        m_profilePath = m_systemProfilePath;
    } else {
        log(base::logging::Severity::info,
            creating + L" using the default (fallback) display profile");
        m_profilePath = defaultDisplayProfilePath();
        bytes = readFileData(m_profilePath);
    }
    // The same three constants go into the profile's encoding below, so both have to change
    // together.
    m_toneMappingParameters.hsvToneMapParameters = { toneMapKnee, toneMapScale, toneMapShape };
    if (bytes) {
        try {
            auto encoding
                = std::make_shared<MIRAVEL::utils::ColorSpaceNonlinear_IccProfile>(bytes->data(),
                    bytes->size(), 1, true, 0, toneMapKnee, toneMapScale, toneMapShape, whiteD65());
            // The encoding stays in a local variable until it is complete, so an exception leaves
            // the sRGB color space in place.
            encoding->setColorScale(profileColorScale);
            m_colorSpace = std::move(encoding);
        } catch (...) {
            log(base::logging::Severity::error,
                L"ScreenHelper: LUT object creation failed for the given display profile: "
                    + Libraries::Basics::toDisplayWString(m_profilePath));
            // Without the bytes the parameters below take the gamma branch, in step with the color
            // space, which is still sRGB.
            bytes.reset();
        }
    } else {
        log(base::logging::Severity::error,
            L"ScreenHelper: error reading the default display profile: "
                + Libraries::Basics::toDisplayWString(m_profilePath));
    }
    if (bytes) {
        m_toneMappingParameters.mode = 4;
        // The size must be read before the next line moves the pointer away and leaves bytes null.
        m_toneMappingParameters.displayProfileKey = bytes->size();
        m_toneMappingParameters.displayProfile = std::move(bytes);
    } else {
        m_toneMappingParameters.mode = 1;
        m_toneMappingParameters.gamma = 2.2f;
    }
    if (screen)
        connect(screen, &QObject::destroyed, this, &ScreenHelper::onScreenRemoved);
}

ScreenHelper::~ScreenHelper() = default;

std::shared_ptr<ScreenHelper> ScreenHelper::forScreen(QScreen* screen)
{
    ScreenRegistry& shared = registry();
    // Held while a helper is constructed, so that two threads asking for one screen get the same
    // helper. The mutex is not recursive, so the constructor must not call forScreen or
    // initialScreen.
    const std::lock_guard lock(shared.mutex);
    // Replaced before the lookup, so that a null screen shares the entry of the primary screen. If
    // there is no primary screen either, null itself serves as the key.
    if (!screen && QGuiApplication::primaryScreen()) {
        log(base::logging::Severity::warning,
            L"ScreenHelper: screen could not be determined; falling back to primary screen");
        screen = QGuiApplication::primaryScreen();
    }
    // The lookup inserts a null pointer for a new screen. If the constructor throws, that null
    // stays and the next call tries again.
    std::shared_ptr<ScreenHelper>& entry = shared.helpers[screen];
    if (!entry)
        entry = std::make_shared<ScreenHelper>(screen);
    return entry;
}

std::shared_ptr<ScreenHelper> ScreenHelper::forWidget(QWidget* widget)
{
    return forScreen(getScreen(widget));
}

QScreen* ScreenHelper::initialScreen()
{
    ScreenRegistry& shared = registry();
    const std::lock_guard lock(shared.mutex);
    // Taken from the main window once and then kept, even if the window moves to another screen.
    // If that screen is destroyed, the next call takes the window's screen at that time.
    if (!shared.initialScreen)
        shared.initialScreen = getScreen(getMainWindow());
    if (!shared.initialScreen) {
        log(base::logging::Severity::warning,
            L"ScreenHelper: initial application screen not yet established; falling back to "
            L"primary screen");
        // Returned without being stored, so that a later call can still record the main window's
        // screen.
        return QGuiApplication::primaryScreen();
    }
    return shared.initialScreen;
}

ScreenHelper::Bytes ScreenHelper::readFileData(const std::filesystem::path& path)
{
    // Read by the name's own bytes, which a QFile would need as a QString.
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return nullptr;
    // The extra parentheses keep this from being parsed as a function declaration.
    std::vector<std::uint8_t> content(
        (std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // An empty file counts as a failure, so a result that is not null holds at least one byte.
    if (file.bad() || content.empty())
        return nullptr;
    return std::make_shared<const std::vector<std::uint8_t>>(std::move(content));
}

std::filesystem::path ScreenHelper::defaultDisplayProfilePath()
{
    return Basics::getDataPath("Data\\Profiles") / "sRGB_v4_ICC_preference_displayclass.icc";
}

void ScreenHelper::onScreenRemoved(QObject* screen)
{
    ScreenRegistry& shared = registry();
    const std::lock_guard lock(shared.mutex);
    // The screen is already down to its QObject part, so no cast to or from
    // QScreen is valid any more; QObject is QScreen's only base, so the
    // addresses are equal.
    const void* removed = screen;
    // This can destroy the helper whose slot is running, if nobody else holds it, so no member may
    // be used afterwards. The mutex belongs to the registry and outlives it.
    std::erase_if(shared.helpers,
        [removed](const auto& entry) { return static_cast<const void*>(entry.first) == removed; });
}

} // namespace Libraries::View::Helpers
