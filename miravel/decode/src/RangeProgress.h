#pragma once

#include <ov/base/ProgressListener.h>

#include <string>

namespace MIRAVEL::decode::detail {

/// Maps a part's progress 0..1 onto [start, end] of a caller's listener;
/// texts, logs and cancel requests pass through. `listener()` is null
/// without a caller's listener, so nothing is reported then.
class RangeProgress final : public ov::ProgressListener {
public:
    RangeProgress(ov::ProgressListener* parent, double start, double end)
        : m_parent(parent)
        , m_start(start)
        , m_end(end)
    {
    }
    ov::ProgressListener* listener() { return m_parent ? this : nullptr; }
    void log(const std::wstring& text) override { m_parent->log(text); }
    bool wasCanceled() override { return m_parent->wasCanceled(); }
    void setProgress(double fraction) override
    {
        m_parent->setProgress(m_start + (m_end - m_start) * fraction);
    }
    using ov::ProgressListener::setActionText;
    void setActionText(const std::wstring& text) override { m_parent->setActionText(text); }

private:
    ov::ProgressListener* m_parent;
    double m_start;
    double m_end;
};

} // namespace MIRAVEL::decode::detail
