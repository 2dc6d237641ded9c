#pragma once

#include <boost/filesystem/path.hpp>

#include <QMetaType>

#include <cstdint>
#include <memory>

namespace Libraries::ViewerLibrary::Control::Data {

/// One progress report of a scene job; a new record for every report.
/// `kind`: 0 load a scene, 1 save a scene, 2 load an environment map, 3
/// build the environment objects, 4 object files, 5 materials, 7 write a
/// screenshot. `state`: 0 started, 1 one item of a multi-item job, 2
/// finished (also after a failure). `index` and `count` only with state 1.
struct SceneStatus {
    enum State : std::int32_t { Started = 0, Item = 1, Finished = 2 };

    SceneStatus(std::int32_t jobKind, std::int32_t jobState, const boost::filesystem::path& file)
        : kind(jobKind)
        , state(jobState)
        , path(file)
    {
    }

    std::int32_t kind;
    std::int32_t state;
    boost::filesystem::path path;
    std::int32_t index = 0;
    std::int32_t count = 0;
};

using SceneStatusPtr = std::shared_ptr<SceneStatus>;

} // namespace Libraries::ViewerLibrary::Control::Data

Q_DECLARE_METATYPE(Libraries::ViewerLibrary::Control::Data::SceneStatusPtr)
