#include <Libraries/View/Helpers/DateTimeText.h>

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace Libraries::View::Helpers {

// Qt::SystemLocaleShortDate is deprecated in Qt 5.15; the system locale's
// ShortFormat writes and reads the same texts.

QString dateTimeToString(const QDateTime& dateTime)
{
    return QLocale::system().toString(dateTime, QLocale::ShortFormat);
}

QDateTime dateTimeFromString(const QString& text)
{
    const QLocale locale = QLocale::system();
    QDateTime dateTime = locale.toDateTime(text, QLocale::ShortFormat);
    if (!dateTime.isValid())
        return {};
    const bool fourDigitYear = locale.dateTimeFormat(QLocale::ShortFormat)
                                   .contains(QLatin1String("yyyy"), Qt::CaseInsensitive);
    if (!fourDigitYear && dateTime.date().year() < 1980)
        dateTime = dateTime.addYears(100);
    return dateTime;
}

} // namespace Libraries::View::Helpers
