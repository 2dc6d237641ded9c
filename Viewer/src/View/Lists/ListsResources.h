#pragma once

namespace Vistrel::Viewer::View::Lists {

/// Makes the list toolbars' style sheet and pictures (":/Viewer/Lists/...")
/// available; the resources live in a static library, which would otherwise
/// drop them. Safe to call again.
void registerListsResources();

} // namespace Vistrel::Viewer::View::Lists
