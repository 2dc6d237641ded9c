#pragma once

namespace Libraries::ViewerLibrary::View {

/// Registers the library's resource tree (the 3D view's cursors under
/// ":/Libraries/View/Images/Cursors/", the navigation buttons' style sheet
/// and icons under ":/Libraries/ViewerLibrary/Navigation/") and the widget
/// library's. Idempotent;
/// the views call it. Explicit, since a static library would drop a tree
/// that registers itself.
void registerResources();

} // namespace Libraries::ViewerLibrary::View
