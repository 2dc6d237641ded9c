#pragma once

#include <kelvane/Core/Common/Assorted/Check.h>

#include <string>
#include <vector>

namespace kelvane::test {

/// Installs a hook that records the condition text of every failed check
/// while it lives, and restores the previous hook afterwards.
class CheckCapture {
public:
    CheckCapture()
        : m_previous(setCheckReportHook(&record))
    {
        reports().clear();
    }
    ~CheckCapture() { setCheckReportHook(m_previous); }
    CheckCapture(const CheckCapture&) = delete;
    CheckCapture& operator=(const CheckCapture&) = delete;

    /// The condition texts reported so far, oldest first.
    static std::vector<std::string>& reports()
    {
        static std::vector<std::string> texts;
        return texts;
    }

private:
    static void record(const char* condition, const char*, int)
    {
        reports().emplace_back(condition);
    }
    CheckReportHook m_previous;
};

/// Runs `operation`, which must fail one check by throwing; answers the
/// text the exception carries after making sure the hook got the same one.
template <class Operation> std::string failedCheckOf(Operation operation)
{
    CheckCapture capture;
    try {
        operation();
    } catch (const CheckFailure& failure) {
        const auto& texts = CheckCapture::reports();
        if (texts.size() != 1 || texts.front() != failure.what())
            return "hook and exception disagree";
        return failure.what();
    }
    return "no check failed";
}

} // namespace kelvane::test
