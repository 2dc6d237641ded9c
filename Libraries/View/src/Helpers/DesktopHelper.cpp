#include <Libraries/View/Helpers/DesktopHelper.h>

#include <Libraries/View/Helpers/LocalFileUrls.h>
#include <Libraries/View/Helpers/TextConversions.h>

#include <boost/filesystem/path.hpp>

#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

namespace Libraries::View::Helpers {

void DesktopHelper::openFile(QWidget* parent, const boost::filesystem::path& path)
{
    // The name's own bytes, so that a name that is not UTF-8 reaches the
    // desktop unchanged.
    if (!QDesktopServices::openUrl(localFileUrl(toPath(path))))
        QMessageBox::critical(parent, QString(),
            tr("The file \"%1\" cannot be opened.").arg(toDisplayQString(path)), QMessageBox::Ok);
}

} // namespace Libraries::View::Helpers
