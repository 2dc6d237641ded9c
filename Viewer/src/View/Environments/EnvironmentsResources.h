#pragma once

namespace Vistrel::Viewer::View::Environments {

/// Registers ":/Viewer/Environments/Images/..." (the point-light picture).
/// Explicit, since a static library would drop a tree that registers
/// itself. Safe to call again.
void registerEnvironmentsResources();

} // namespace Vistrel::Viewer::View::Environments
