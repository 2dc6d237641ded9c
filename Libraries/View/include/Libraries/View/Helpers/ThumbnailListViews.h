#pragma once

class QListView;

namespace Libraries::View::Helpers {

/// Sets up a list view as a grid of thumbnails: rows that wrap left to
/// right and re-flow on resize, smooth scrolling with 20-pixel steps,
/// extended selection, no drop indicator, a wide auto-scroll margin. The
/// material, scene-object and environment lists share this look.
void setUpThumbnailListView(QListView* view);

} // namespace Libraries::View::Helpers
