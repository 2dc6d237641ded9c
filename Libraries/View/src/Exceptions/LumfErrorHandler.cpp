/*
 * Words a Lumf exception by its code. The path and the three arguments are converted once, and
 * each case fills its sentence with those it needs. A code without a case is shown as a number.
 */
#include <Libraries/View/Exceptions/LumfErrorHandler.h>

#include <Libraries/Basics/Exceptions/LumfException.h>
#include <Libraries/Basics/PathText.h>

namespace Libraries::View::Exceptions {

QString LumfErrorHandler::getMessage(const Basics::Exceptions::LumfException& exception)
{
    using namespace Basics::Exceptions;
    const QString path = Basics::toDisplayQString(exception.path());
    // What an argument holds depends on the code: the first is the material name in the material
    // and measurement cases, the second the new name when renaming, the third the version for
    // VersionTooOld. A new case has to use the arguments that the throwing code fills for it.
    const QString argument1 = QString::fromStdWString(exception.argument1());
    const QString argument2 = QString::fromStdWString(exception.argument2());
    const QString argument3 = QString::fromStdWString(exception.argument3());
    switch (exception.code()) {
    case NotALumfFile:
        return tr("The file \"%1\" is not a valid Lumf file.").arg(path);
    case LumfFileNotCreated:
        return tr("The Lumf file \"%1\" could not be created.").arg(path);
    case FormatNotSupported:
        return tr("The Lumf format of the file \"%1\" is not supported any more.").arg(path);
    case VersionTooOld:
        return tr("The Lumf file \"%1\" has version %2. Editing and other manipulations are only "
                  "supported for Lumf file versions 1.0 and above.")
            .arg(path, argument3);
    // The values follow the order of the sentence, so here the material comes before the path. As
    // in the other cases with several values, one arg call fills them all, and a material named
    // "%2" is shown literally instead of being replaced by the path.
    case MaterialNotFound:
        return tr("Material \"%1\" not found in file \"%2\".").arg(argument1, path);
    case NoRepresentation:
        return tr("No representation found for material \"%1\" in file \"%2\".")
            .arg(argument1, path);
    case MaterialNameExists:
        return tr("The material name \"%1\" already exists in the file \"%2\".")
            .arg(argument1, path);
    case MaterialNotAdded:
        return tr("The material \"%1\" could not be added to the file \"%2\".")
            .arg(argument1, path);
    // Old name, new name and path, in this order: renaming "Red" to "Blue" in a.x reads: The
    // material "Red" could not be renamed to "Blue" in the file "a.x".
    case MaterialNotRenamed:
        return tr("The material \"%1\" could not be renamed to \"%2\" in the file \"%3\".")
            .arg(argument1, argument2, path);
    case MaterialNotRemoved:
        return tr("The material \"%1\" could not be removed from the file \"%2\".")
            .arg(argument1, path);
    case PreviewImageNotCreated:
        return tr("Preview image for \"%1\" could not be created.").arg(path);
    case MeasurementNotAdded:
        return tr("A measurement for material \"%1\" could not be added to the file \"%2\".")
            .arg(argument1, path);
    case MeasurementNotModified:
        return tr("A measurement for material \"%1\" could not be modified in file \"%2\".")
            .arg(argument1, path);
    case MeasurementNotRemoved:
        return tr("A measurement for material \"%1\" could not be removed from the file \"%2\".")
            .arg(argument1, path);
    default:
        return tr("Lumf exception %1.").arg(static_cast<int>(exception.code()));
    }
}

} // namespace Libraries::View::Exceptions
