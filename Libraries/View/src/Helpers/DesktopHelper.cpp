#include <Libraries/View/Helpers/DesktopHelper.h>

#include <Libraries/View/Helpers/TextConversions.h>

#include <boost/filesystem/path.hpp>

#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

namespace Libraries::View::Helpers {

void DesktopHelper::openFile(QWidget* parent, const boost::filesystem::path& path)
{
    const QString text = toQString(path);
    // fromLocalFile, not "file:///" + text: characters such as "#" or "%" in
    // a Linux path would otherwise be read as URL syntax.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(text)))
        QMessageBox::critical(
            parent, QString(), tr("The file \"%1\" cannot be opened.").arg(text), QMessageBox::Ok);
}

} // namespace Libraries::View::Helpers
