#pragma once

#include <atomic>

namespace MIRAVEL::mview {

/// Sets a flag for the lifetime of the guard, on every path out.
class FlagGuard {
public:
    explicit FlagGuard(std::atomic<bool>& flag)
        : m_flag(flag)
    {
        m_flag = true;
    }
    ~FlagGuard() { m_flag = false; }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

private:
    std::atomic<bool>& m_flag;
};

} // namespace MIRAVEL::mview
