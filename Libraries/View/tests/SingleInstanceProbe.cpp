// Starts as the viewer does with the single-instance guard, for the tests.
// Usage: single-instance-probe <name base> [file]
// A later instance hands the file over and exits 0 without a word. The first
// instance prints "primary" (or "independent" when the guard failed), then
// one line per received path ("received:<path>", "received:<null>") and
// takes commands on standard input: "release" and "quit".
#include <Libraries/View/Application/SingleApplicationGuard.h>

#include <QCoreApplication>
#include <QSocketNotifier>

#include <iostream>
#include <string>

#include <unistd.h>

using Libraries::View::Application::SingleApplicationGuard;

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc < 2)
        return 2;
    Libraries::View::Application::guardName = QString::fromLocal8Bit(argv[1]);
    const QString file = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();

    const auto guard = SingleApplicationGuard::instance();
    if (!guard->isPrimaryInstance() && !guard->hasError()) {
        guard->sendMessage(file.isNull() ? QStringLiteral("") : file);
        return 0;
    }
    std::cout << (guard->isPrimaryInstance() ? "primary" : "independent") << std::endl;

    QObject::connect(
        guard.get(), &SingleApplicationGuard::secondInstanceStarted, [](const QString& path) {
            std::cout << "received:" << (path.isNull() ? std::string("<null>") : path.toStdString())
                      << std::endl;
        });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        std::string command;
        if (!std::getline(std::cin, command) || command == "quit") {
            guard->close();
            application.quit();
        } else if (command == "release") {
            guard->releasePendingMessage();
            std::cout << "released" << std::endl;
        }
    });
    return application.exec();
}
