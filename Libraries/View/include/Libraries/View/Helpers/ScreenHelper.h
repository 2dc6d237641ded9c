#pragma once

#include <miravel/mview/ToneMappingParameters.h>

#include <QObject>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

class QScreen;
class QWidget;

namespace lumf::resource {
class ColorSpaceNonlinear;
}

namespace Libraries::View::Helpers {

/// The display profile of one screen and what is made of it: the encoding
/// that turns linear colours into that screen's pixels and the renderer's
/// tone-mapping block. The screen's own profile is used when it carries a
/// chromatic adaptation tag, else the sRGB profile shipped in
/// "Data/Profiles"; without a usable profile plain sRGB with gamma 2.2.
/// One instance per screen for the process (`forScreen`), never changed
/// after construction, so its members are read unlocked from any thread.
class ScreenHelper final : public QObject {
    Q_OBJECT
public:
    using Bytes = std::shared_ptr<const std::vector<std::uint8_t>>;

    /// Builds the products of the screen's profile (the screen may be null);
    /// only `forScreen` calls it in the program. Never throws for a profile:
    /// failures fall back as described above, logged on "MIRAVEL".
    explicit ScreenHelper(QScreen* screen);
    ~ScreenHelper() override;

    /// The instance of the screen, made on first request; a null screen
    /// stands for the primary one when there is one. Any thread.
    static std::shared_ptr<ScreenHelper> forScreen(QScreen* screen);
    /// `forScreen` of the screen that shows the widget's window (null
    /// without widget, window or native window).
    static std::shared_ptr<ScreenHelper> forWidget(QWidget* widget);
    /// The screen of the application's main window, cached while it lives;
    /// the primary screen (not cached) before there is one.
    static QScreen* initialScreen();
    /// The whole file; null for a file that cannot be opened or is empty.
    static Bytes readFileData(const std::filesystem::path& path);
    /// Where the shipped sRGB display profile lies in the data folder.
    static std::filesystem::path defaultDisplayProfilePath();

    /// The profile the windowing system assigns to the screen; empty
    /// without screen or profile.
    const std::filesystem::path& getSystemProfilePath() const noexcept
    {
        return m_systemProfilePath;
    }
    /// The profile in use or, when none could be used, the one tried last.
    const std::filesystem::path& getProfilePath() const noexcept { return m_profilePath; }
    const std::shared_ptr<const lumf::resource::ColorSpaceNonlinear>& getColorSpace() const noexcept
    {
        return m_colorSpace;
    }
    const MIRAVEL::mview::ToneMappingParameters& getToneMappingParameters() const noexcept
    {
        return m_toneMappingParameters;
    }

private slots:
    void onScreenRemoved(QObject* screen);

private:
    std::filesystem::path m_systemProfilePath;
    std::filesystem::path m_profilePath;
    std::shared_ptr<const lumf::resource::ColorSpaceNonlinear> m_colorSpace;
    MIRAVEL::mview::ToneMappingParameters m_toneMappingParameters;
};

} // namespace Libraries::View::Helpers
