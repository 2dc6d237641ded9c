#include "Main/Dialogs/LanguageChoices.h"

#include <Libraries/Basics/PathText.h>

#include <QLocale>
#include <QRegularExpression>

#include <system_error>

namespace Vistrel::View::Dialogs {

namespace fs = std::filesystem;

QVector<LanguageChoice> listLanguageChoices(const fs::path& folder)
{
    QVector<LanguageChoice> choices;
    choices.push_back({ QLocale::languageToString(QLocale::English), QStringLiteral("en") });

    static const QRegularExpression codeOfName(QStringLiteral("^[^_]*_([^\\.]+).*$"));
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        // Links are left out: a translation is a file the program ships.
        if (!entry->is_regular_file(error) || entry->is_symlink(error))
            continue;
        const QString name = Libraries::Basics::toDisplayQString(entry->path().filename());
        if (!name.startsWith(QStringLiteral("LumfViewer_")))
            continue;
        const QRegularExpressionMatch match = codeOfName.match(name);
        if (!match.hasMatch())
            continue;
        const QString code = match.captured(1);
        const QLocale locale(code);
        if (locale.language() == QLocale::English)
            continue;
        choices.push_back({ QStringLiteral("%1 (%2)").arg(locale.nativeLanguageName(),
                                QLocale::languageToString(locale.language())),
            code });
    }
    return choices;
}

namespace {

/// Whether `code` states a country itself ("de_DE") rather than leaving it to
/// Qt's default for the language ("de", which Qt also places in Germany).
bool namesCountry(const QString& code)
{
    const QString country = QLocale(code).name().section(QLatin1Char('_'), 1, 1);
    if (country.isEmpty())
        return false;
    static const QRegularExpression separators(QStringLiteral("[_-]"));
    const QString tags = code.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
    const QStringList parts = tags.split(separators);
    for (int i = 1; i < parts.size(); ++i)
        if (parts[i].compare(country, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

int preselectedLanguageChoice(const QVector<LanguageChoice>& choices, const QString& code)
{
    const QLocale wanted(code);
    const bool wantsCountry = namesCountry(code);
    const auto sameRegion = [&wanted](const QLocale& locale) {
        return locale.language() == wanted.language() && locale.country() == wanted.country();
    };
    // The folder is read unsorted, so "de" may come before "de_DE"; an entry
    // that states the country as the wanted code does is the closer match.
    for (int i = 0; i < choices.size(); ++i)
        if (sameRegion(QLocale(choices[i].code)) && namesCountry(choices[i].code) == wantsCountry)
            return i;
    for (int i = 0; i < choices.size(); ++i)
        if (sameRegion(QLocale(choices[i].code)))
            return i;
    for (int i = 0; i < choices.size(); ++i)
        if (QLocale(choices[i].code).language() == wanted.language())
            return i;
    return choices.isEmpty() ? -1 : 0;
}

} // namespace Vistrel::View::Dialogs
