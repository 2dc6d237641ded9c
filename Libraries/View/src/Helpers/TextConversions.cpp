/*
 * Converts between QString and standard strings that hold UTF-8, passing the byte count on the way
 * in.
 */
#include <Libraries/View/Helpers/TextConversions.h>

namespace Libraries::View::Helpers {

QString toQString(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

std::string toUtf8String(const QString& text)
{
    return text.toUtf8().constData();
}

} // namespace Libraries::View::Helpers
