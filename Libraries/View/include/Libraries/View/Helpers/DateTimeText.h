#pragma once

class QDateTime;
class QString;

namespace Libraries::View::Helpers {

/// The date-time in the system locale's short format.
QString dateTimeToString(const QDateTime& dateTime);
/// Reads such a text; a null QDateTime when it cannot. With a two-digit-year
/// format, years are read in the window 1980 to 2079.
QDateTime dateTimeFromString(const QString& text);

} // namespace Libraries::View::Helpers
