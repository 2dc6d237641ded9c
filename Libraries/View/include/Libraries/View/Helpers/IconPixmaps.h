#pragma once

class QIcon;
class QPixmap;
class QSize;
class QString;
class QWidget;

/// Icon pixmaps sharp on screens of any pixel density. GUI thread only.
namespace Libraries::View::Helpers {

/// The icon at the logical height (widened to its largest available size),
/// rendered at the widget's device pixel ratio (the application's without a
/// widget) and carrying that ratio.
QPixmap createIconPixmap(const QIcon& icon, int logicalHeight, const QWidget* widget);
/// An SVG file at the height of its view box (`defaultHeight` when it has
/// none or does not load).
QPixmap createSvgPixmap(const QString& fileName, const QWidget* widget, int defaultHeight = 16);
/// The icon's size for the box, scaled into it keeping the aspect ratio.
QSize getScaledIconSize(const QIcon& icon, const QSize& box);

} // namespace Libraries::View::Helpers
