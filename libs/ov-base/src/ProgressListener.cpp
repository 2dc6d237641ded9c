/*
 * Hands a localizable text to the other overload in untranslated form.
 */
#include <ov/base/ProgressListener.h>

#include <ov/base/LocalizableString.h>

namespace ov {

void ProgressListener::setActionText(const LocalizableString& text)
{
    setActionText(text.untranslated());
}

} // namespace ov
