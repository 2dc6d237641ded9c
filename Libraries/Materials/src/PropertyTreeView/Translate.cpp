/*
 * Passes a wide source text to Qt's translation as UTF-8; a missing count becomes -1, for which Qt
 * picks no plural form and leaves %n unreplaced.
 */
#include <Libraries/Materials/PropertyTreeView/Translate.h>

#include <ov/base/StringConversion.h>

#include <QCoreApplication>
#include <QString>

namespace Libraries::Materials::PropertyTreeView {

std::wstring translate(
    const char* context, const std::wstring& sourceText, const std::optional<std::int32_t>& count)
{
    const std::string source = ov::wstring_to_utf8(sourceText);
    return QCoreApplication::translate(context, source.c_str(), nullptr, count ? *count : -1)
        .toStdWString();
}

} // namespace Libraries::Materials::PropertyTreeView
