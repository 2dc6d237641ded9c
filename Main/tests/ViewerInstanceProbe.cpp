// Starts as the program does (applicationMain) and reports on standard
// output, one line each: "splash <text>", "opened <path>", "started",
// "modal <title>". Commands on standard input: "quit" closes every window;
// "close-modal" closes the modal box shown. With LUMF_PROBE_HOLD_MODAL set
// a modal box stays until "close-modal", else it is closed at once.
// LUMF_PROBE_GUARD_KEY names the single-instance guard.
#include <Main/ApplicationMain.h>
#include <Main/MainWindow.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

void say(const QString& line)
{
    std::cout << line.toStdString() << std::endl;
}

void closeModal()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        modal->close();
}

/// Watches for modal boxes and reads commands; made once the application
/// object exists.
void startWatching()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    const bool holdModal = std::getenv("LUMF_PROBE_HOLD_MODAL") != nullptr;
    auto* watcher = new QTimer(qApp);
    QObject::connect(watcher, &QTimer::timeout, [holdModal] {
        static QWidget* reported = nullptr;
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != reported) {
            reported = modal;
            say(QStringLiteral("modal ") + modal->windowTitle());
            if (!holdModal)
                closeModal();
        }
    });
    watcher->start(50);
    auto* input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, qApp);
    QObject::connect(input, &QSocketNotifier::activated, [input] {
        static std::string pending;
        char buffer[256];
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count <= 0) {
            input->setEnabled(false);
            return;
        }
        pending.append(buffer, static_cast<std::size_t>(count));
        for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
            const std::string command = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (command == "quit")
                QApplication::closeAllWindows();
            else if (command == "close-modal")
                closeModal();
        }
    });
}

} // namespace

int main(int argc, char** argv)
{
    Vistrel::StartOptions options;
    if (const char* key = std::getenv("LUMF_PROBE_GUARD_KEY"))
        options.guardKey = QString::fromLocal8Bit(key);
    options.splashStatusShown = [](const QString& text) {
        startWatching();
        say(QStringLiteral("splash ") + text);
    };
    options.started = [](Vistrel::View::MainWindow& window) {
        for (const auto& path : window.openedFiles())
            say(QStringLiteral("opened ") + QString::fromStdString(path.string()));
        QObject::connect(&window, &Vistrel::View::MainWindow::fileOpenRequested,
            [](const std::filesystem::path& path) {
                say(QStringLiteral("opened ") + QString::fromStdString(path.string()));
            });
        say(QStringLiteral("started"));
    };
    return Vistrel::applicationMain(argc, argv, options);
}
