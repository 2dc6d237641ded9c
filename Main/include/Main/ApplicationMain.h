#pragma once

#include <QString>

#include <functional>

namespace Vistrel::View {
class MainWindow;
}

namespace Vistrel {

/// What a caller of applicationMain may set besides the command line.
struct StartOptions {
    /// The single-instance guard's name base.
    QString guardKey = QStringLiteral("LumfViewer");
    /// Called with each status text the splash screen shows.
    std::function<void(const QString&)> splashStatusShown;
    /// Called once the main window's start step is done, before the event
    /// loop runs.
    std::function<void(View::MainWindow&)> started;
};

/// The settings scope (organisation "Orvane", domain "orvane.example",
/// application "Lumf Viewer"), high-DPI scaling and shared OpenGL contexts,
/// and the default surface format (OpenGL 4.0 core): what must hold before
/// the application object is made.
void prepareApplication();

/// The program: reads the command line, hands a file over to a running
/// instance (0 once delivered), shows the splash screen while the
/// translations load, shows the main window and opens the file, and runs
/// the event loop (its result). A std::exception that escapes is logged and
/// shown in "Fatal Program Error"; the result is then -1. Main thread only.
int applicationMain(int argc, char** argv, const StartOptions& options = {});

} // namespace Vistrel
