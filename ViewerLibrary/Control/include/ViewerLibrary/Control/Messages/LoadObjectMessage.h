#pragma once

#include <QMetaType>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace Libraries::ViewerLibrary::Control::Messages {

/// The question the objects controller asks about an object of unusual
/// size; the receiver writes the answers before the emission returns.
struct LoadObjectMessage {
    enum Kind : std::int32_t { TooSmall = 0, TooLarge = 1 };

    LoadObjectMessage(std::int32_t questionKind, const std::wstring& file)
        : kind(questionKind)
        , path(file)
    {
    }

    std::int32_t kind;
    std::wstring path;
    std::array<double, 3> size { 0.0, 0.0, 0.0 };
    bool load = true;
    bool applyToAll = false;
    bool cancel = false;
};

using LoadObjectMessagePtr = std::shared_ptr<LoadObjectMessage>;

} // namespace Libraries::ViewerLibrary::Control::Messages

Q_DECLARE_METATYPE(Libraries::ViewerLibrary::Control::Messages::LoadObjectMessagePtr)
