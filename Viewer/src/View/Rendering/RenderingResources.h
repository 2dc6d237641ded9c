#pragma once

namespace Vistrel::Viewer::View::Rendering {

/// Makes the scene page's style sheet (":/Viewer/Rendering/...") available;
/// the resources live in a static library, which would otherwise drop them.
/// Safe to call again.
void registerRenderingResources();

} // namespace Vistrel::Viewer::View::Rendering
