#pragma once

#include <QMetaType>

#include <cstdint>
#include <memory>
#include <string>

namespace Vistrel::Viewer::Control::Data {

/// One progress report of a listing; a new record per report, not changed
/// once emitted.
struct LoadStatus {
    enum State : std::int32_t {
        Started = 0, ///< a request began; no path
        Processing = 1, ///< reading `path` (the folder or one file) began
        Finished = 2, ///< the request is over, however it ended; no path
    };

    LoadStatus(std::int32_t initialState, std::wstring concernedPath = {})
        : state(initialState)
        , path(std::move(concernedPath))
    {
    }

    std::int32_t state;
    std::wstring path;
};

using LoadStatusPtr = std::shared_ptr<LoadStatus>;

/// Registers "Vistrel::Viewer::Control::Data::LoadStatusPtr" for queued
/// calls. Safe to call again, from any thread.
void registerLoadStatusMetaType();

} // namespace Vistrel::Viewer::Control::Data

Q_DECLARE_METATYPE(Vistrel::Viewer::Control::Data::LoadStatusPtr)
