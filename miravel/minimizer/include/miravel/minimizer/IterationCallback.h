#pragma once

namespace MIRAVEL::minimizer {

/// Optional observer a minimizer calls once per iteration, on the thread that runs minimize().
/// Each minimizer documents when it calls and with which values; the Levenberg-Marquardt
/// minimizer passes -1 as the cost, which it does not compute at that point.
///
/// Ownership: borrowed by the minimizer, never deleted through this interface.
template <typename T> class IterationCallback {
public:
    /// `parameters` is valid only during the call.
    virtual void onIteration(int iteration, T cost, const T* parameters) = 0;

protected:
    ~IterationCallback() = default;
};

} // namespace MIRAVEL::minimizer
