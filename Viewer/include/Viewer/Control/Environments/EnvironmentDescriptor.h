#pragma once

#include <QMetaType>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Libraries::Basics::Images {
class Bitmap;
}

namespace Vistrel::Viewer::Control::Environments {

/// One entry of the environments list: an environment map, or the entry
/// that stands for the point-light mode. Copies share the thumbnail.
struct EnvironmentDescriptor {
    /// The map's file name without its extension.
    std::wstring name;
    std::filesystem::path path;
    /// Null when none could be made.
    std::shared_ptr<Libraries::Basics::Images::Bitmap> thumbnail;
    bool isPointLight = false;
};

using EnvironmentDescriptorPtr = std::shared_ptr<EnvironmentDescriptor>;
using EnvironmentDescriptorListPtr = std::shared_ptr<std::vector<EnvironmentDescriptorPtr>>;

/// Registers "Vistrel::Viewer::Control::Environments::EnvironmentDescriptorListPtr"
/// and "...::EnvironmentDescriptorPtr" for queued calls. Safe to call
/// again, from any thread.
void registerEnvironmentMetaTypes();

} // namespace Vistrel::Viewer::Control::Environments

Q_DECLARE_METATYPE(Vistrel::Viewer::Control::Environments::EnvironmentDescriptorPtr)
Q_DECLARE_METATYPE(Vistrel::Viewer::Control::Environments::EnvironmentDescriptorListPtr)
