#pragma once

#include <memory>

namespace Vistrel::Viewer::Control {

/// The elapsed-time source of a listing's batches: wall time since the
/// request was made, or since the previous batch. Read and restarted on the
/// control thread only.
class BatchClock {
public:
    virtual ~BatchClock() = default;
    virtual double elapsedMilliseconds() const = 0;
    virtual void restart() = 0;
};

/// A wall clock started now.
std::shared_ptr<BatchClock> startWallClock();

/// Batches are sent at most this often (milliseconds of wall time).
constexpr double batchIntervalMilliseconds = 500.0;

} // namespace Vistrel::Viewer::Control
