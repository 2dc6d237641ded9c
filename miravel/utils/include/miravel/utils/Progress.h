#pragma once

#include <ov/base/LocalizableString.h>
#include <ov/base/ProgressListener.h>

#include <boost/format/format_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace MIRAVEL::utils {

/// Worker threads an operation may use, and a second value of the listener's
/// own meaning.
struct ThreadCount {
    std::int32_t threads;
    std::int32_t hint;
};

/// The program's progress receiver: the foundation listener plus a
/// thread-count query. Implementations decide their own thread safety.
class ProgressListener : public ov::ProgressListener {
public:
    using ov::ProgressListener::log;
    virtual ThreadCount getThreadCount() = 0;
    /// Formats `format` and logs the text.
    void log(const boost::wformat& format);
};

/// A listener to which workers add progress increments. Abstract.
class IncrementableProgressListener : public ProgressListener {
public:
    virtual void incrementProgress(double increment) = 0;
    /// { hardware threads (1 when fewer than 2 are reported), -5 }.
    ThreadCount getThreadCount() override;
};

/// Maps a sub-task's progress 0..1 onto [start, end] of a parent listener and
/// puts prefixes before its action texts and log lines. The parent is not
/// owned and must outlive the proxy; no locking of its own.
class SubProgressListenerProxy : public ProgressListener {
public:
    SubProgressListenerProxy(ProgressListener* parent, double start, double end,
        std::wstring actionTextPrefix = {}, std::wstring logPrefix = {});

    /// One parent log call per line, each prefixed; a line keeps its line feed.
    void log(const std::wstring& text) override;
    bool wasCanceled() override;
    /// Clamps to [0, 1] and maps onto the parent's range.
    void setProgress(double fraction) override;
    /// Passes "prefix + text" on, the text still untranslated.
    void setActionText(const ov::LocalizableString& text) override;
    void setActionText(const std::wstring& text) override;
    ThreadCount getThreadCount() override;

private:
    ProgressListener* m_parent;
    double m_start;
    double m_end;
    std::wstring m_actionTextPrefix;
    std::wstring m_logPrefix;
};

/// The handle long operations take by reference: passes every call to its
/// listener, or swallows them (answering "not cancelled") without one. Made
/// on the stack; the listener is not owned.
class Progress {
public:
    explicit Progress(ProgressListener* listener = nullptr)
        : m_listener(listener)
    {
    }
    virtual ~Progress() = default;

    virtual bool wasCanceled();
    virtual void setProgress(double fraction);
    virtual void setActionText(const ov::LocalizableString& text);
    virtual void setActionText(const std::wstring& text);
    virtual void log(const std::wstring& text);

    ProgressListener* listener() const noexcept { return m_listener; }

protected:
    void setListener(ProgressListener* listener) noexcept { m_listener = listener; }

private:
    ProgressListener* m_listener;
};

/// A handle that owns a proxy for [start, end] of its parent; without a
/// parent it is a handle without listener.
template <typename Proxy = SubProgressListenerProxy, typename Base = Progress>
class ProxyProgress final : public Base {
public:
    ProxyProgress(ProgressListener* parent, double start, double end)
    {
        if (parent) {
            m_proxy.emplace(parent, start, end);
            this->setListener(&*m_proxy);
        }
    }
    ProxyProgress(ProgressListener* parent, int start, double end)
        : ProxyProgress(parent, static_cast<double>(start), end)
    {
    }
    ProxyProgress(const ProxyProgress&) = delete;
    ProxyProgress& operator=(const ProxyProgress&) = delete;

private:
    std::optional<Proxy> m_proxy;
};

} // namespace MIRAVEL::utils
