/*
 * Passes progress, texts, log lines and cancel queries on to a listener. Progress forwards to an
 * optional one and does nothing without it, while SubProgressListenerProxy presents a slice of its
 * parent's range as a full 0 to 1 and puts its prefixes before the texts. The proxy has no null
 * check, so its parent must exist for as long as the proxy is called.
 */
#include <miravel/utils/Progress.h>

#include <boost/format.hpp>

#include <algorithm>
#include <thread>

namespace MIRAVEL::utils {

void ProgressListener::log(const boost::wformat& format)
{
    log(format.str());
}

ThreadCount IncrementableProgressListener::getThreadCount()
{
    const unsigned hardware = std::thread::hardware_concurrency();
    // hardware_concurrency returns 0 when the count is unknown, so that gives one thread as well.
    return { hardware < 2 ? 1 : static_cast<std::int32_t>(hardware), -5 };
}

SubProgressListenerProxy::SubProgressListenerProxy(ProgressListener* parent, double start,
    double end, std::wstring actionTextPrefix, std::wstring logPrefix)
    : m_parent(parent)
    , m_start(start)
    , m_end(end)
    , m_actionTextPrefix(std::move(actionTextPrefix))
    , m_logPrefix(std::move(logPrefix))
{
}

void SubProgressListenerProxy::log(const std::wstring& text)
{
    std::size_t start = 0;
    // Each line goes up separately with its line feed, so a text of two lines is two prefixed
    // calls and an empty text is none.
    while (start < text.size()) {
        const std::size_t feed = text.find(L'\n', start);
        const std::size_t end = feed == std::wstring::npos ? text.size() : feed + 1;
        m_parent->log(m_logPrefix + text.substr(start, end - start));
        start = end;
    }
}

bool SubProgressListenerProxy::wasCanceled()
{
    return m_parent->wasCanceled();
}

void SubProgressListenerProxy::setProgress(double fraction)
{
    if (fraction > 1.0)
        fraction = 1.0;
    if (fraction < 0.0)
        fraction = 0.0;
    // A slice from 0.5 to 0.75 reports 0.625 for a fraction of 0.5; the clamping keeps an
    // overshooting child inside its slice.
    m_parent->setProgress(m_start + (m_end - m_start) * fraction);
}

void SubProgressListenerProxy::setActionText(const ov::LocalizableString& text)
{
    m_parent->setActionText(ov::LocalizableString(L"%1%%2%") % m_actionTextPrefix % text);
}

void SubProgressListenerProxy::setActionText(const std::wstring& text)
{
    m_parent->setActionText(m_actionTextPrefix + text);
}

ThreadCount SubProgressListenerProxy::getThreadCount()
{
    return m_parent->getThreadCount();
}

bool Progress::wasCanceled()
{
    return m_listener && m_listener->wasCanceled();
}

void Progress::setProgress(double fraction)
{
    if (m_listener)
        m_listener->setProgress(fraction);
}

void Progress::setActionText(const ov::LocalizableString& text)
{
    if (m_listener)
        m_listener->setActionText(text);
}

void Progress::setActionText(const std::wstring& text)
{
    if (m_listener)
        m_listener->setActionText(text);
}

void Progress::log(const std::wstring& text)
{
    if (m_listener)
        m_listener->log(text);
}

} // namespace MIRAVEL::utils
