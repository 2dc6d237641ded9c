#pragma once

#include <QString>
#include <QVector>

#include <filesystem>

namespace Vistrel::View::Dialogs {

/// One language the user interface can show: its display text and its code
/// (a QLocale name such as "de" or "de_AT").
struct LanguageChoice {
    QString text;
    QString code;
};

/// English first, then one entry per translation file "LumfViewer_<code>…"
/// of `folder` (regular files only, in the folder's order) whose code names
/// another language than English, shown as "<native name> (<English name>)".
/// A missing folder gives English alone.
QVector<LanguageChoice> listLanguageChoices(const std::filesystem::path& folder);

/// The entry to select for the language `code`: the first of the same
/// language and country whose code states a country exactly when `code`
/// does, else the first of the same language and country, else the first of
/// the same language, else the first entry; -1 for an empty list.
int preselectedLanguageChoice(const QVector<LanguageChoice>& choices, const QString& code);

} // namespace Vistrel::View::Dialogs
