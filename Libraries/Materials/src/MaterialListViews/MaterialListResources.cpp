/*
 * Loads list images and icons from the Qt resources built into the program. Both loaders register
 * the resources first, since paths under ":/" cannot be found before that.
 */
#include <Libraries/Materials/MaterialListViews/MaterialListResources.h>

#include <mutex>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initMaterialsResources()
{
    Q_INIT_RESOURCE(MaterialsResources);
}

namespace Libraries::Materials::MaterialListViews {

namespace {

QString imagePath(const QString& fileName)
{
    return QStringLiteral(":/Libraries/Materials/MaterialListViews/Images/") + fileName;
}

} // namespace

void registerMaterialsResources()
{
    // Concurrent first callers wait here until the registration has finished; later calls pass
    // straight through.
    static std::once_flag once;
    std::call_once(once, initMaterialsResources);
}

QImage loadListImage(const QString& fileName)
{
    registerMaterialsResources();
    return QImage(imagePath(fileName));
}

QIcon loadListIcon(const QString& fileName)
{
    registerMaterialsResources();
    return QIcon(imagePath(fileName));
}

} // namespace Libraries::Materials::MaterialListViews
