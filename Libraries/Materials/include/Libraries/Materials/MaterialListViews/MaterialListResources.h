#pragma once

#include <QIcon>
#include <QImage>
#include <QString>

namespace Libraries::Materials::MaterialListViews {

/// Makes the library's images (":/Libraries/Materials/MaterialListViews/
/// Images/...") available; every loader below calls it, so a static link
/// cannot drop them. Safe to call again.
void registerMaterialsResources();
/// The overlay or badge image of that file name.
QImage loadListImage(const QString& fileName);
/// The indicator icon of that file name.
QIcon loadListIcon(const QString& fileName);

} // namespace Libraries::Materials::MaterialListViews
