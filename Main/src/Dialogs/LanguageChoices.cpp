#include "Main/Dialogs/LanguageChoices.h"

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
        const QString name = QString::fromStdString(entry->path().filename().string());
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

int preselectedLanguageChoice(const QVector<LanguageChoice>& choices, const QString& code)
{
    const QLocale wanted(code);
    for (int i = 0; i < choices.size(); ++i) {
        const QLocale locale(choices[i].code);
        if (locale.language() == wanted.language() && locale.country() == wanted.country())
            return i;
    }
    for (int i = 0; i < choices.size(); ++i)
        if (QLocale(choices[i].code).language() == wanted.language())
            return i;
    return choices.isEmpty() ? -1 : 0;
}

} // namespace Vistrel::View::Dialogs
