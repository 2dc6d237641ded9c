/*
 * Compares pictures with stored references for the viewer tests and counts Qt's thread-affinity
 * warnings. The comparison takes its two folders from the environment and saves the grab before it
 * judges anything, so a failed picture can be inspected or copied as a new reference. The counter
 * sits in a message handler chained in front of the previous one, so it sees only messages logged
 * after countThreadAffinityWarnings() has run, and nothing here resets it.
 */
#include "ViewerTestTools.h"

#include <QDir>
#include <QtGlobal>

#include <atomic>

#include <cstdlib>

::testing::AssertionResult matchesReference(
    const QString& name, const QImage& picture, int tolerance, double maxDifferingFraction)
{
    const QString grabFolder = QString::fromLocal8Bit(qgetenv("OV_VIEWER_GRAB_DIR"));
    const QString referenceFolder = QString::fromLocal8Bit(qgetenv("OV_VIEWER_REFERENCE_DIR"));
    if (grabFolder.isEmpty() || referenceFolder.isEmpty())
        return ::testing::AssertionFailure()
            << "OV_VIEWER_GRAB_DIR and OV_VIEWER_REFERENCE_DIR name the picture folders";
    QDir().mkpath(grabFolder);
    const QString grabPath = grabFolder + QStringLiteral("/") + name + QStringLiteral(".png");
    const QImage actual = picture.convertToFormat(QImage::Format_RGB32);
    actual.save(grabPath);
    const QString referencePath
        = referenceFolder + QStringLiteral("/") + name + QStringLiteral(".png");
    // A file that cannot be loaded gives a null image, which stays null through the conversion and
    // is caught below.
    const QImage reference = QImage(referencePath).convertToFormat(QImage::Format_RGB32);
    if (reference.isNull())
        return ::testing::AssertionFailure() << "no reference " << referencePath.toStdString()
                                             << "; the grab is " << grabPath.toStdString();
    // This has to come before the loop, which reads both pictures at the same coordinates.
    if (reference.size() != actual.size())
        return ::testing::AssertionFailure()
            << "size " << actual.width() << " x " << actual.height() << ", reference "
            << reference.width() << " x " << reference.height();
    long differing = 0;
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x) {
            const QRgb a = actual.pixel(x, y);
            const QRgb b = reference.pixel(x, y);
            // A pixel counts once however many channels are off, and the limit itself passes: with
            // tolerance 2 a difference of 2 is accepted, 3 is not.
            if (std::abs(qRed(a) - qRed(b)) > tolerance
                || std::abs(qGreen(a) - qGreen(b)) > tolerance
                || std::abs(qBlue(a) - qBlue(b)) > tolerance)
                ++differing;
        }
    const double fraction
        = static_cast<double>(differing) / (static_cast<double>(actual.width()) * actual.height());
    if (fraction > maxDifferingFraction)
        return ::testing::AssertionFailure()
            << differing << " pixels differ from " << referencePath.toStdString() << " (grab "
            << grabPath.toStdString() << ")";
    return ::testing::AssertionSuccess();
}

namespace {

// Atomic because Qt calls the handler on whichever thread logs the message.
std::atomic<int> g_threadAffinityWarnings { 0 };
QtMessageHandler g_previousHandler = nullptr;

void countingHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains(QStringLiteral("in a different thread"))
        || message.contains(QStringLiteral("Current thread is not the object's thread")))
        ++g_threadAffinityWarnings;
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

} // namespace

int threadAffinityWarnings()
{
    return g_threadAffinityWarnings.load();
}

void countThreadAffinityWarnings()
{
    // Call this once: a second call would store countingHandler as its own predecessor, and each
    // message would then recurse without end.
    g_previousHandler = qInstallMessageHandler(countingHandler);
}
