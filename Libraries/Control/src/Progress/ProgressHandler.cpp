/*
 * Turns progress calls into signals. Fractions are stored as given, under a mutex, and limited to
 * [0, 1] only on emission; action texts are emitted on each call but logged only when they change.
 * Cancellation is asked of a callback, and without one the answer is no.
 */
#include <Libraries/Control/Progress/ProgressHandler.h>

#include <algorithm>
#include <cmath>

namespace Libraries::Control::Progress {

ProgressHandler::ProgressHandler()
    : m_threadSettings(IncrementableProgressListener::getThreadCount())
{
}

ProgressHandler::~ProgressHandler() = default;

void ProgressHandler::log(const std::wstring& text)
{
    logInfo(text);
}

bool ProgressHandler::wasCanceled()
{
    return m_cancelCallback && m_cancelCallback();
}

void ProgressHandler::setProgress(double fraction)
{
    {
        // The lock ends before the emission, so a slot that sets progress itself does not find the
        // mutex held.
        const std::lock_guard lock(m_fractionMutex);
        m_fraction = fraction;
    }
    emitProgress(fraction);
}

void ProgressHandler::incrementProgress(double increment)
{
    double sum = 0.0;
    {
        const std::lock_guard lock(m_fractionMutex);
        m_fraction += increment;
        sum = m_fraction;
    }
    emitProgress(sum);
}

void ProgressHandler::emitProgress(double fraction)
{
    // Not a number stays out of the record, which promises [0, 1].
    m_progressChanged(
        ProcessingProgress { std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0) });
}

void ProgressHandler::setActionText(const std::wstring& text)
{
    // An empty text is not logged but still replaces the stored one, so repeating the earlier text
    // after it logs again.
    if (!text.empty() && text != m_actionText)
        logInfo(text);
    m_actionText = text;
    m_actionTextChanged(std::wstring(m_actionText));
}

MIRAVEL::utils::ThreadCount ProgressHandler::getThreadCount()
{
    return m_threadSettings;
}

void ProgressHandler::setCancelCallback(std::function<bool()> callback)
{
    m_cancelCallback = std::move(callback);
}

} // namespace Libraries::Control::Progress
