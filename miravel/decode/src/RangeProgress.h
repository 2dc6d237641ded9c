#pragma once

#include <miravel/utils/Progress.h>

#include <string>
#include <thread>

namespace MIRAVEL::decode::detail {

/// Maps a part's progress 0..1 onto [start, end] of a caller's listener;
/// texts, logs and cancel requests pass through. The decoders receive a
/// foundation listener but hand parts to workers that take the program's
/// listener, so this is one of those over any caller's listener (the
/// program's own proxy needs a program listener as parent). `listener()` is
/// null without a caller's listener, so nothing is reported then.
class RangeProgress final : public utils::ProgressListener {
public:
    RangeProgress(ov::ProgressListener* parent, double start, double end)
        : m_parent(parent)
        , m_start(start)
        , m_end(end)
    {
    }
    RangeProgress* listener() { return m_parent ? this : nullptr; }
    using utils::ProgressListener::log;
    void log(const std::wstring& text) override { m_parent->log(text); }
    bool wasCanceled() override { return m_parent->wasCanceled(); }
    void setProgress(double fraction) override
    {
        m_parent->setProgress(m_start + (m_end - m_start) * fraction);
    }
    using ov::ProgressListener::setActionText;
    void setActionText(const std::wstring& text) override { m_parent->setActionText(text); }
    /// The parent's answer when it is a program listener, else the hardware
    /// threads, as the program's own listeners answer.
    utils::ThreadCount getThreadCount() override
    {
        if (auto* program = dynamic_cast<utils::ProgressListener*>(m_parent))
            return program->getThreadCount();
        const unsigned hardware = std::thread::hardware_concurrency();
        return { hardware < 2 ? 1 : static_cast<std::int32_t>(hardware), -5 };
    }

private:
    ov::ProgressListener* m_parent;
    double m_start;
    double m_end;
};

} // namespace MIRAVEL::decode::detail
