#pragma once

#include <string>

namespace Libraries::View::Application {

/// The user-interface language ("Language" in the application's settings,
/// as QLocale::name gives it), the system locale's name when unset. The
/// first non-empty answer is kept for the life of the process (GUI thread
/// only, no lock).
std::wstring readLanguageSetting();
/// Stores the language for the next start; `readLanguageSetting` keeps its
/// answer.
void writeLanguageSetting(const std::wstring& language);

} // namespace Libraries::View::Application
