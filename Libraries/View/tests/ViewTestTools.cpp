/*
 * Drives widgets that block, and checks how widgets look and what they ask to have translated.
 * Menus and modal dialogs run their own event loop, so the helpers for them start a 10 ms polling
 * timer before the blocking call and act from inside it. The picture check compares a grab with a
 * stored file, taking its folders and update mode from environment variables. The translator
 * collects the requests Qt makes while it exists, to be searched afterwards.
 */
#include "ViewTestTools.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <memory>

namespace ViewTestTools {

void answerNextModal(std::function<void(QWidget*)> answer)
{
    auto* timer = new QTimer();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, answer = std::move(answer)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        // Stopped before the answer runs, so it is given once even if the answer runs an event
        // loop. deleteLater, because the timer's own signal is still being delivered.
        timer->stop();
        timer->deleteLater();
        answer(modal);
    });
    timer->start();
}

ShownMenu readMenu(const std::function<void()>& open, const QString& choice)
{
    ShownMenu menuShown;
    QTimer reader;
    QObject::connect(&reader, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        reader.stop();
        menuShown.shown = true;
        menuShown.position = menu->pos();
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator())
                menuShown.entries.emplace_back(QStringLiteral("-"), false);
            else if (action->isVisible())
                menuShown.entries.emplace_back(action->text(), action->isEnabled());
            if (!choice.isEmpty() && action->text() == choice)
                chosen = action;
        }
        // Closed before the action runs, so an action that opens a dialog does not do so under an
        // open menu.
        menu->close();
        if (chosen)
            chosen->activate(QAction::Trigger);
    });
    // Has to start before open, which is expected to block until the menu closes. If no popup was
    // read, shown stays false.
    reader.start(10);
    open();
    return menuShown;
}

QString compareWithReference(QWidget* widget, const QString& name, double maximumMeanError)
{
    const QImage grab = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QString grabFolder = qEnvironmentVariable("OV_VIEW_GRAB_DIR");
    const QString referenceFolder = qEnvironmentVariable("OV_VIEW_REFERENCE_DIR");
    QDir().mkpath(grabFolder);
    grab.save(grabFolder + QStringLiteral("/") + name + QStringLiteral(".png"));
    const QString referencePath
        = referenceFolder + QStringLiteral("/") + name + QStringLiteral(".png");
    if (qEnvironmentVariable("OV_VIEW_UPDATE_REFERENCES") == QLatin1String("1")) {
        QDir().mkpath(referenceFolder);
        grab.save(referencePath);
    }
    QImage reference(referencePath);
    if (reference.isNull())
        return QStringLiteral("no reference %1").arg(referencePath);
    reference = reference.convertToFormat(QImage::Format_RGB32);
    if (reference.size() != grab.size())
        return QStringLiteral("size %1 x %2, reference %3 x %4")
            .arg(grab.width())
            .arg(grab.height())
            .arg(reference.width())
            .arg(reference.height());
    double sum = 0.0;
    for (int y = 0; y < grab.height(); ++y)
        for (int x = 0; x < grab.width(); ++x) {
            const QRgb a = grab.pixel(x, y);
            const QRgb b = reference.pixel(x, y);
            sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b))
                + std::abs(qBlue(a) - qBlue(b));
        }
    // Mean per channel: in a 10 x 10 grab one pixel turned from black to white adds 765, and 765 /
    // 300 = 2.55 is above the default limit of 2.0. At 100 x 100 the same pixel gives only 0.0255.
    const double mean = sum / (3.0 * grab.width() * grab.height());
    if (mean > maximumMeanError)
        return QStringLiteral("mean error %1 above %2").arg(mean).arg(maximumMeanError);
    return {};
}

RecordingTranslator::RecordingTranslator()
{
    QCoreApplication::installTranslator(this);
}

RecordingTranslator::~RecordingTranslator()
{
    QCoreApplication::removeTranslator(this);
}

QString RecordingTranslator::translate(
    const char* context, const char* sourceText, const char*, int) const
{
    // The null string returned below makes Qt go on to the next translator and in the end to the
    // source text, so recording does not alter what is displayed.
    m_requests.emplace_back(QString::fromUtf8(context), QString::fromUtf8(sourceText));
    return {};
}

bool RecordingTranslator::saw(const QString& context, const QString& text) const
{
    for (const auto& [requestContext, requestText] : m_requests)
        if (requestContext == context && requestText == text)
            return true;
    return false;
}

} // namespace ViewTestTools
