/*
 * Fills the identity panel from ProductData and the splash resources. The constructor loads the
 * logos once, and updateContents then lays them out again on each resize and show, since label
 * widths and the device pixel ratio can change. The status line and the names take turns:
 * setCreditsVisible switches between them, and showStatusMessage goes through it.
 */
#include <Splash/SplashWidget.h>

#include "ProductData.h"
#include "ui_SplashWidget.h"

#include <Libraries/View/Helpers/IconPixmaps.h>
#include <Libraries/View/Helpers/StyleSheets.h>

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <random>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initSplashResources()
{
    Q_INIT_RESOURCE(Splash);
}

namespace Vistrel::View::Dialogs {

void registerSplashResources()
{
    initSplashResources();
}

SplashWidget::SplashWidget(QWidget* parent)
    : QFrame(parent)
    , m_ui(std::make_shared<Ui::SplashWidget>())
{
    // Repeated here because the panel can also be built without a SplashScreen, and its icons and
    // style sheet come from these resources.
    registerSplashResources();
    m_ui->setupUi(this);
    m_productLogo = QIcon(QStringLiteral(":/Splash/Images/Lumf Viewer-2022.1 Logo.svg"));
    m_makerLogo = QIcon(QStringLiteral(":/Splash/Images/orvane Huemark Logo.svg"));
    m_makerLogoR = QIcon(QStringLiteral(":/Splash/Images/orvane Huemark R Logo.svg"));
    Libraries::View::Helpers::applyStyleSheetFile(
        this, QStringLiteral(":/Splash/Styles/SplashStylesheet.qss"));
    updateContents();
}

SplashWidget::~SplashWidget() = default;

void SplashWidget::showStatusMessage(const QString& text)
{
    setCreditsVisible(false);
    m_ui->statusMessage->setText(text);
    // Paints at once instead of waiting for the event loop, which may not run while the program is
    // still loading.
    m_ui->statusMessage->repaint();
}

void SplashWidget::setCreditsVisible(bool visible)
{
    // The two labels are always switched in opposite directions, so one replaces the other.
    m_ui->teamNames->setVisible(visible);
    m_ui->statusMessage->setVisible(!visible);
    QStringList names;
    for (const char* name : ProductData::teamNames)
        names << QString::fromUtf8(name);
    // A fresh seed on each call gives a new order even when the visibility stays the same. The
    // names are rebuilt when they are being hidden too.
    std::random_device seed;
    std::mt19937 generator(seed());
    std::shuffle(names.begin(), names.end(), generator);
    m_ui->teamNames->setText(names.join(QStringLiteral(", ")));
}

QString SplashWidget::teamNamesText() const
{
    return m_ui->teamNames->text();
}

QString SplashWidget::statusText() const
{
    return m_ui->statusMessage->text();
}

void SplashWidget::updateContents()
{
    m_ui->revision->setText(QStringLiteral("%1%2")
                                .arg(ProductData::revision)
                                .arg(QString::fromUtf8(ProductData::revisionSuffix)));
    m_ui->copyrights->setText(QString::fromUtf8(ProductData::noticeOfRights));
    placeLogo(m_ui->productName, m_productLogo, QSize(width(), 50));
    // The label's width bounds the maker logo in both directions. The second logo is then bounded
    // by the size the first one got, not by the square, so it cannot come out larger.
    const int side = m_ui->copyrights->width();
    const QSize makerSize = placeLogo(m_ui->orvaneLogo, m_makerLogo, QSize(side, side));
    placeLogo(m_ui->copyrightsR, m_makerLogoR, makerSize);
}

QSize SplashWidget::placeLogo(QLabel* label, const QIcon& icon, const QSize& bound)
{
    const QSize size = Libraries::View::Helpers::getScaledIconSize(icon, bound);
    const qreal ratio = devicePixelRatioF();
    // The pixmap holds device pixels while the label is sized in logical ones, so the label has to
    // scale it to fit.
    label->setScaledContents(true);
    label->setFixedSize(size);
    // At a ratio of 1.5, a logo of 101 x 50 needs 152 x 75 device pixels, as lround takes 151.5
    // up.
    const QSize device(static_cast<int>(std::lround(size.width() * ratio)),
        static_cast<int>(std::lround(size.height() * ratio)));
    QPixmap pixmap = icon.pixmap(device);
    // The icon keeps its aspect ratio, which rounding the two sides apart
    // may miss by a pixel.
    if (pixmap.size() != device)
        pixmap = pixmap.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    label->setPixmap(pixmap);
    return size;
}

void SplashWidget::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    updateContents();
}

void SplashWidget::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    // The layout and the screen may only be settled once the panel is shown, so sizes from the
    // constructor can be outdated.
    updateContents();
}

} // namespace Vistrel::View::Dialogs
