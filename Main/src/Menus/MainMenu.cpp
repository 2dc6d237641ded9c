/*
 * Shows the main menu at a given position and carries out the chosen entry. popup runs a temporary
 * QMenu until the user picks an entry or dismisses it, then passes the result to dispatch. That
 * compares the pointer with the actions made in the constructor and runs a modal dialog, opens the
 * user guide or closes the windows.
 */
#include "Main/Menus/MainMenu.h"

#include "Main/Dialogs/AboutDialog.h"
#include "Main/Dialogs/AcknowledgementsDialog.h"
#include "Main/Dialogs/LanguageDialog.h"

#include <Libraries/Basics/DataPaths.h>
#include <Libraries/View/Application/LanguageSetting.h>
#include <Libraries/View/Helpers/DesktopHelper.h>
#include <Libraries/View/Helpers/WindowHelpers.h>
#include <miravel/utils/Paths.h>

#include <boost/filesystem/path.hpp>

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>

namespace Vistrel::View::Menus {

namespace {

/// Runs a dialog of the main window modally and destroys it.
template <class DialogType> void runDialog()
{
    DialogType dialog(Libraries::View::Helpers::getMainWindow());
    dialog.exec();
}

} // namespace

MainMenu::MainMenu()
    : m_languageAction(new QAction(tr("Language..."), this))
    , m_documentationAction(new QAction(tr("Documentation..."), this))
    , m_acknowledgementsAction(new QAction(tr("Patents and Acknowledgements..."), this))
    , m_aboutAction(new QAction(tr("About..."), this))
    , m_exitAction(new QAction(tr("Exit"), this))
{
}

void MainMenu::popup(QWidget* parent, const QPoint& position)
{
    // The actions belong to this MainMenu and not to the temporary menu, so they stay valid when
    // it is destroyed.
    QMenu menu(parent);
    menu.addAction(m_acknowledgementsAction);
    menu.addAction(m_aboutAction);
    menu.addSeparator();
    menu.addAction(m_exitAction);
    dispatch(menu.exec(position));
}

// Exit closes the windows instead of quitting the event loop directly, so that
// MainWindow::closeEvent runs and stores the geometry before the program ends.
void MainMenu::dispatch(QAction* action)
{
    // exec() returns null when the menu is dismissed without a choice.
    if (!action)
        return;
    if (action == m_languageAction)
        runDialog<Dialogs::LanguageDialog>();
    else if (action == m_documentationAction)
        openDocumentation();
    else if (action == m_acknowledgementsAction)
        runDialog<Dialogs::AcknowledgementsDialog>();
    else if (action == m_aboutAction)
        runDialog<Dialogs::AboutDialog>();
    else if (action == m_exitAction)
        QApplication::closeAllWindows();
}

void MainMenu::openDocumentation()
{
    const std::filesystem::path guide = MIRAVEL::utils::findLocalizedFile(
        Libraries::Basics::getDataPath("Documentation") / "Lumf Viewer User Guide.pdf",
        QString::fromStdWString(Libraries::View::Application::readLanguageSetting()).toStdString(),
        "_");
    Libraries::View::Helpers::DesktopHelper::openFile(
        Libraries::View::Helpers::getMainWindow(), boost::filesystem::path(guide.string()));
}

} // namespace Vistrel::View::Menus
