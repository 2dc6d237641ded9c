#pragma once

#include <QImage>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QTranslator>

#include <functional>
#include <utility>
#include <vector>

class QWidget;

namespace ViewTestTools {

/// Runs `answer` on the next modal widget once it shows (a modal dialog's
/// exec() only returns once something answers it).
void answerNextModal(std::function<void(QWidget*)> answer);

/// Writes the grab of the widget into the build folder under `name`.png and
/// compares it with the reference of that name: at most `maximumMeanError`
/// mean absolute difference per channel (0..255). With
/// OV_VIEW_UPDATE_REFERENCES=1 the grab becomes the reference. Returns an
/// empty text on success, else why it failed.
QString compareWithReference(QWidget* widget, const QString& name, double maximumMeanError = 2.0);

struct ShownMenu {
    /// Visible entries in order with their enabled state; "-" a separator.
    std::vector<std::pair<QString, bool>> entries;
    QPoint position;
    bool shown = false;
};

/// Runs `open`, reads the popup menu it shows, then triggers the entry
/// named `choice` (none when empty) and closes the menu.
ShownMenu readMenu(const std::function<void()>& open, const QString& choice = {});

/// Records every (context, source text) Qt asks it for, translating
/// nothing; installed for its lifetime.
class RecordingTranslator : public QTranslator {
public:
    RecordingTranslator();
    ~RecordingTranslator() override;

    QString translate(const char* context, const char* sourceText, const char* disambiguation,
        int n) const override;
    bool isEmpty() const override { return false; }

    bool saw(const QString& context, const QString& text) const;

private:
    mutable std::vector<std::pair<QString, QString>> m_requests;
};

} // namespace ViewTestTools
