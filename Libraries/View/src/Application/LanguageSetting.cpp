/*
 * Reads the language from the settings, with the system locale as fallback, and keeps the first
 * non-empty result for the rest of the process.
 */
#include <Libraries/View/Application/LanguageSetting.h>

#include <QLocale>
#include <QSettings>

namespace Libraries::View::Application {

namespace {

std::wstring& cachedLanguage()
{
    static std::wstring language;
    return language;
}

} // namespace

std::wstring readLanguageSetting()
{
    std::wstring& cache = cachedLanguage();
    if (cache.empty()) {
        const QString fallback = QLocale::system().name();
        cache = QSettings().value(QStringLiteral("Language"), fallback).toString().toStdWString();
    }
    return cache;
}

// Leaves the cache alone: once a language has been read, a new one shows in reads after a restart.
void writeLanguageSetting(const std::wstring& language)
{
    QSettings().setValue(QStringLiteral("Language"), QString::fromStdWString(language));
}

} // namespace Libraries::View::Application
