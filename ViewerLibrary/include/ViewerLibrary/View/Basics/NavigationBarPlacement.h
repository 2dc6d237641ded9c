#pragma once

#include <QRect>

namespace Libraries::ViewerLibrary::View::Basics {

/// What the navigation view asks of the bar placed over it: where its
/// corner goes, the area its shown widgets cover, and the arrow cursor on
/// the host while the mouse is over the bar. The scrollable navigation bar
/// implements it. GUI thread.
class NavigationBarPlacement {
public:
    virtual ~NavigationBarPlacement() = default;
    virtual void setPosition(int x, int y) = 0;
    /// Empty when nothing is shown.
    virtual QRect getBoundingRect() const = 0;
    virtual void resetCursor() = 0;
};

} // namespace Libraries::ViewerLibrary::View::Basics
