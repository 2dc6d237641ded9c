#include <Libraries/View/Helpers/DateTimeText.h>

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QString>

namespace Libraries::View::Helpers {

// Qt::SystemLocaleShortDate is deprecated in Qt 5.15; the system locale's
// ShortFormat writes and reads the same texts.

namespace {

/// A pattern matching texts of the date-time format, with one group per
/// field, and the group number of its two-digit year field (0 when it has
/// none).
std::pair<QRegularExpression, int> fieldPattern(const QString& format)
{
    QString pattern;
    int groups = 0;
    int yearGroup = 0;
    for (int i = 0; i < format.size();) {
        const QChar c = format[i];
        int end = i + 1;
        if (c == QLatin1Char('\'')) {
            end = format.indexOf(QLatin1Char('\''), i + 1);
            end = end < 0 ? format.size() : end + 1;
            pattern += QRegularExpression::escape(format.mid(i + 1, end - i - 2));
        } else if (c.isLetter()) {
            while (end < format.size() && format[end] == c)
                ++end;
            pattern += QStringLiteral("(.+?)");
            ++groups;
            if (c == QLatin1Char('y') && end - i == 2)
                yearGroup = groups;
        } else {
            pattern += QRegularExpression::escape(QString(c));
        }
        i = end;
    }
    return { QRegularExpression(QRegularExpression::anchoredPattern(pattern)), yearGroup };
}

/// Qt reads a two-digit year in the 1900s, where 29 February 1900 does not
/// exist; the text is read again with the year written out in the 2000s.
QDateTime readInTheTwoThousands(const QLocale& locale, const QString& text)
{
    const QString format = locale.dateTimeFormat(QLocale::ShortFormat);
    const auto [pattern, yearGroup] = fieldPattern(format);
    const QRegularExpressionMatch match = pattern.match(text);
    if (yearGroup == 0 || !match.hasMatch())
        return {};
    bool isNumber = false;
    const int year = match.captured(yearGroup).toInt(&isNumber);
    if (match.capturedLength(yearGroup) != 2 || !isNumber || year < 0 || year >= 80)
        return {};
    QString widenedText = text;
    widenedText.insert(match.capturedStart(yearGroup), QStringLiteral("20"));
    QString widenedFormat = format;
    widenedFormat.replace(
        QRegularExpression(QStringLiteral("(?<!y)yy(?!y)")), QStringLiteral("yyyy"));
    return locale.toDateTime(widenedText, widenedFormat);
}

} // namespace

QString dateTimeToString(const QDateTime& dateTime)
{
    return QLocale::system().toString(dateTime, QLocale::ShortFormat);
}

QDateTime dateTimeFromString(const QString& text)
{
    const QLocale locale = QLocale::system();
    QDateTime dateTime = locale.toDateTime(text, QLocale::ShortFormat);
    const bool fourDigitYear = locale.dateTimeFormat(QLocale::ShortFormat)
                                   .contains(QLatin1String("yyyy"), Qt::CaseInsensitive);
    if (!dateTime.isValid())
        return fourDigitYear ? QDateTime() : readInTheTwoThousands(locale, text);
    if (!fourDigitYear && dateTime.date().year() < 1980)
        dateTime = dateTime.addYears(100);
    return dateTime;
}

} // namespace Libraries::View::Helpers
