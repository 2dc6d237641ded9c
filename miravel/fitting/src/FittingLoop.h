#pragma once

#include <miravel/utils/Progress.h>

#include <atomic>

namespace MIRAVEL::fitting::gaussian {

/// What the parallel loops of one fitting call share: the cancel flag,
/// and the progress only thread 0 talks to.
struct FittingLoop {
    utils::Progress& progress;
    std::atomic<bool>& cancelled;

    void report(int thread, double fraction) const
    {
        if (thread != 0)
            return;
        progress.setProgress(fraction);
        if (progress.wasCanceled())
            cancelled.store(true);
    }
};

} // namespace MIRAVEL::fitting::gaussian
