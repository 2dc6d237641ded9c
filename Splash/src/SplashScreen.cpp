/*
 * Builds the start-up window as a thin frame around a SplashWidget and passes status texts on to
 * it. The constructor does all the set-up and placing, so a caller only has to show the window.
 */
#include <Splash/SplashScreen.h>

#include <Splash/SplashWidget.h>

#include <Libraries/View/Helpers/StyleSheets.h>

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPixmap>
#include <QScreen>

namespace Vistrel::View::Dialogs {

SplashScreen::SplashScreen(int screenNumber)
    : QSplashScreen(QPixmap())
    , m_splashWidget(nullptr)
{
    // Must come first, as the style sheet below is read from these resources.
    registerSplashResources();
    setObjectName(QStringLiteral("SplashScreen"));
    Libraries::View::Helpers::applyStyleSheetFile(
        this, QStringLiteral(":/Splash/Styles/SplashStylesheet.qss"));
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(1, 1, 1, 1);
    // Ties the window's size to the panel's size plus the one-pixel margins.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The panel is a child of this window, which deletes it, so pointers from splashWidget() must
    // not be deleted or outlive it.
    m_splashWidget = new SplashWidget(this);
    layout->addWidget(m_splashWidget, 0, Qt::AlignHCenter | Qt::AlignVCenter);
    // Replaces the whole set of flags rather than adding one.
    setWindowFlags(Qt::FramelessWindowHint);

    const QList<QScreen*> screens = QGuiApplication::screens();
    QScreen* screen = screenNumber >= 0 && screenNumber < screens.size()
        ? screens[screenNumber]
        : QGuiApplication::primaryScreen();
    const QRect area = screen->availableGeometry();
    const QSize panel = m_splashWidget->size();
    // A 1280 x 1024 area at the origin and a 660 x 420 panel give (310, 302).
    move(area.left() + (area.width() - panel.width()) / 2,
        area.top() + (area.height() - panel.height()) / 2);
}

SplashScreen::~SplashScreen() = default;

void SplashScreen::showStatusMessage(const QString& text)
{
    m_splashWidget->showStatusMessage(text);
}

} // namespace Vistrel::View::Dialogs
