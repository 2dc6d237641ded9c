/*
 * Keeps progress fractions and action texts in the order of arrival, so that tests can compare
 * them afterwards. It never cancels, drops log messages, and reports a thread count of { 1, 0 }.
 */
#pragma once

#include <miravel/utils/Progress.h>

#include <string>
#include <vector>

namespace MIRAVEL::legacy::test {

/// Records the progress that reaches it.
class RecordingListener final : public MIRAVEL::utils::ProgressListener {
public:
    void log(const std::wstring&) override { }
    bool wasCanceled() override { return false; }
    void setProgress(double fraction) override { progress.push_back(fraction); }
    using MIRAVEL::utils::ProgressListener::setActionText;
    void setActionText(const std::wstring& text) override { actions.push_back(text); }
    MIRAVEL::utils::ThreadCount getThreadCount() override { return { 1, 0 }; }

    std::vector<double> progress;
    std::vector<std::wstring> actions;
};

} // namespace MIRAVEL::legacy::test
