/*
 * Holds four actions for its own lifetime and shows them in a popup menu that showMenu() builds
 * anew. The check states live in the actions and so outlast the menus; toggling or triggering an
 * action is passed on as a signal of this class. The actions start disabled until
 * updateEnabledState() or setObjectOptionsEnabled() releases them.
 */
#include <Viewer/View/Rendering/SceneMenu.h>

#include <QAction>
#include <QMenu>

#include <memory>

namespace Vistrel::Viewer::View::Rendering {

namespace {

QAction* makeAction(QObject* parent, const QString& text, bool checkable, bool checked)
{
    auto* action = new QAction(text, parent);
    action->setCheckable(checkable);
    action->setChecked(checked);
    action->setEnabled(false);
    return action;
}

} // namespace

SceneMenu::SceneMenu(QObject* parent)
    : QObject(parent)
    , m_antiAliasingAction(makeAction(this, tr("Anti-Aliasing"), true, true))
    , m_flipTextureCoordinatesAction(makeAction(this, tr("Flip Texture Coordinates"), true, false))
    , m_doubleSidedAction(makeAction(this, tr("Double-Sided"), true, true))
    , m_screenshotAction(makeAction(this, tr("Screenshot..."), false, false))
{
    // toggled also fires when code changes the check state, which is why setAntiAliasingChecked()
    // blocks signals. The screenshot action is not checkable and cannot toggle, so it reports
    // triggered.
    connect(m_antiAliasingAction, &QAction::toggled, this, &SceneMenu::antiAliasingOptionChanged);
    connect(m_flipTextureCoordinatesAction, &QAction::toggled, this,
        &SceneMenu::flipTextureCoordinatesActionChanged);
    connect(m_doubleSidedAction, &QAction::toggled, this, &SceneMenu::doubleSidedOptionChanged);
    connect(m_screenshotAction, &QAction::triggered, this, &SceneMenu::screenshotActionTriggered);
}

SceneMenu::~SceneMenu() = default;

bool SceneMenu::isAntiAliasingChecked() const
{
    return m_antiAliasingAction->isChecked();
}

bool SceneMenu::isFlipTextureCoordinatesChecked() const
{
    return m_flipTextureCoordinatesAction->isChecked();
}

bool SceneMenu::isDoubleSidedChecked() const
{
    return m_doubleSidedAction->isChecked();
}

void SceneMenu::setAntiAliasingChecked(bool checked)
{
    const bool wasBlocked = m_antiAliasingAction->blockSignals(true);
    m_antiAliasingAction->setChecked(checked);
    m_antiAliasingAction->blockSignals(wasBlocked);
}

void SceneMenu::setObjectOptionsEnabled(bool enabled)
{
    // updateEnabledState() sets these two actions as well, so the later call wins.
    m_flipTextureCoordinatesAction->setEnabled(enabled);
    m_doubleSidedAction->setEnabled(enabled);
}

void SceneMenu::updateEnabledState(bool sceneAvailable, bool sceneLocked)
{
    const bool enabled = sceneAvailable && !sceneLocked;
    for (QAction* action : { m_screenshotAction, m_doubleSidedAction, m_antiAliasingAction,
             m_flipTextureCoordinatesAction })
        action->setEnabled(enabled);
}

QMenu* SceneMenu::createMenu(QWidget* parent) const
{
    auto* menu = new QMenu(parent);
    // The menu does not take ownership: the actions belong to this object and survive the menu's
    // deletion.
    menu->addAction(m_antiAliasingAction);
    menu->addAction(m_doubleSidedAction);
    menu->addAction(m_flipTextureCoordinatesAction);
    menu->addSeparator();
    menu->addAction(m_screenshotAction);
    return menu;
}

void SceneMenu::showMenu(QWidget* parent, const QPoint& globalPosition)
{
    const std::unique_ptr<QMenu> menu(createMenu(parent));
    // Blocks until the menu closes. The menu is deleted right after, or used menus would pile up
    // as children of the parent.
    menu->exec(globalPosition);
}

} // namespace Vistrel::Viewer::View::Rendering
