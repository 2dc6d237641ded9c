/*
 * Gives jobs a pace and an error channel: a timer says when collected results are due, and an
 * error reporter asks receivers whether to go on after a failure.
 */
#include <ViewerLibrary/Control/Controllers/JobHelpers.h>

namespace Libraries::ViewerLibrary::Control::Controllers {

BatchTimer::BatchTimer(SteadyClock clock)
    : m_clock(std::move(clock))
    , m_start(m_clock())
{
}

bool BatchTimer::isDue() const
{
    return std::chrono::duration<double, std::milli>(m_clock() - m_start).count()
        >= batchMilliseconds;
}

void BatchTimer::restart()
{
    m_start = m_clock();
}

AnswerableErrors::AnswerableErrors(std::shared_ptr<ErrorSignal> signal)
    : m_signal(std::move(signal))
{
}

bool AnswerableErrors::report(const std::exception_ptr& error)
{
    if (m_suppressed)
        return false;
    const auto message
        = std::make_shared<Libraries::Control::Messages::ErrorMessage>(error, true, true);
    (*m_signal)(message);
    // Receivers write their answers into the shared message, so it is read only after the
    // emission.
    if (message->doNotShowAgain)
        m_suppressed = true;
    return message->abortRequested;
}

} // namespace Libraries::ViewerLibrary::Control::Controllers
