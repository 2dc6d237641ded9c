/*
 * Passes log texts, progress and cancellation queries on to a listener, and does nothing when
 * there is none, so code can report progress without checking. The same listener is held by the
 * Logger base and by Progress itself.
 */
#include <ov/base/Progress.h>

#include <ov/base/ProgressListener.h>

#include "ClampFraction.h"

namespace ov {

bool Logger::isNull() const
{
    return m_loggingListener == nullptr;
}

void Logger::log(const std::wstring& text) const
{
    if (m_loggingListener)
        m_loggingListener->log(text);
}

Progress::Progress(ProgressListener* listener)
    : Logger(listener)
    , m_progressListener(listener)
{
}

bool Progress::isNull() const
{
    return m_progressListener == nullptr;
}

// Without a listener nothing can cancel, so the answer is false.
bool Progress::wasCanceled() const
{
    return m_progressListener && m_progressListener->wasCanceled();
}

void Progress::setProgress(double fraction) const
{
    // The fraction passes through clampFraction before the listener sees it.
    if (m_progressListener)
        m_progressListener->setProgress(clampFraction(fraction));
}

void Progress::setActionText(const LocalizableString& text) const
{
    if (m_progressListener)
        m_progressListener->setActionText(text);
}

void Progress::setActionText(const std::wstring& text) const
{
    if (m_progressListener)
        m_progressListener->setActionText(text);
}

} // namespace ov
