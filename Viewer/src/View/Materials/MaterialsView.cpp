/*
 * Forms the materials page: a folder field with a browse button, the materials list, and a
 * properties pane that can be switched on. A typed, browsed or restored folder goes through
 * listFolderOf to the view model, whose currentPathChanged then updates the field and the stored
 * setting. Selection changes take a queued route to onSelectionChangedDelayed, which fills the
 * name field and the properties. The constructor just puts the stored path in the field;
 * applyInitialPath has to be called to list it.
 */
#include <Viewer/View/Materials/MaterialsView.h>

#include <Libraries/Basics/PathText.h>
#include <Libraries/Materials/MaterialLists/MaterialList.h>
#include <Libraries/Materials/PropertyTreeView/LumfPropertyTreeView.h>
#include <Libraries/View/Helpers/ChosenPaths.h>
#include <Libraries/View/Helpers/GridBuilders.h>
#include <Libraries/View/Widgets/ElideTextField.h>
#include <Libraries/View/Widgets/IncompressiblePushButton.h>
#include <Viewer/View/Lists/SceneActions.h>
#include <Viewer/View/Materials/MaterialsListView.h>
#include <Viewer/ViewModel/Materials/MaterialsViewModel.h>
#include <Viewer/ViewModel/Materials/PropertiesViewModel.h>

#include <ov/base/PathText.h>

#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLineEdit>
#include <QSettings>
#include <QSplitter>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace Vistrel::Viewer::View::Materials {

using Libraries::Materials::Descriptor::MaterialDescriptorPtr;

namespace {

const QString pathKey = QStringLiteral("Materials/Path");
constexpr int pathDelayMilliseconds = 1000;

} // namespace

MaterialsView::MaterialsView(
    ViewModel::Materials::MaterialsViewModel* materialsViewModel, Lists::SceneActions* sceneActions)
    : m_materialsViewModel(materialsViewModel)
    , m_sceneActions(sceneActions)
{
    using namespace Libraries::View;
    m_gridLayout->setContentsMargins(0, 10, 0, 10);

    m_pathField = Helpers::addLineEdit(m_gridLayout, 1, 0);
    m_pathField->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_browseButton = Helpers::addPushButton(tr("Browse..."), m_gridLayout, 1, 1);
    m_gridLayout->setRowMinimumHeight(2, 4);

    m_splitter = new QSplitter(Qt::Vertical);
    // Keeps the user from dragging either pane down to nothing; the properties pane is hidden by
    // its button instead.
    m_splitter->setChildrenCollapsible(false);
    m_gridLayout->addWidget(m_splitter, 3, 0, 1, 2);
    m_gridLayout->setRowStretch(3, 1);

    auto* listContainer = new QWidget();
    auto* listLayout = new QVBoxLayout(listContainer);
    listLayout->setContentsMargins(0, 0, 0, 5);
    m_materialsListView = new MaterialsListView(materialsViewModel, sceneActions);
    listLayout->addWidget(m_materialsListView);
    m_splitter->addWidget(listContainer);

    m_propertiesContainer = new QWidget();
    auto* propertiesLayout = new QVBoxLayout(m_propertiesContainer);
    propertiesLayout->setContentsMargins(0, 5, 0, 5);
    m_propertyTreeView = new Libraries::Materials::PropertyTreeView::LumfPropertyTreeView(
        &materialsViewModel->getPropertiesViewModel()->getPropertyTree(), false);
    propertiesLayout->addWidget(m_propertyTreeView);
    m_splitter->addWidget(m_propertiesContainer);
    m_propertiesContainer->hide();
    // Spare height is shared 3 to 1, so of 400 extra pixels the list gets about 300 and the
    // properties 100.
    m_splitter->setStretchFactor(0, 3);
    m_splitter->setStretchFactor(1, 1);

    m_materialNameField = Helpers::addElideTextField(QString(), m_gridLayout, 4, 0);
    m_propertiesButton = Helpers::addPushButton(tr("Properties"), m_gridLayout, 4, 1);
    m_propertiesButton->setCheckable(true);

    // Each edit restarts the single-shot timer, so the path is applied after a pause in typing.
    // Edits at 0 and 600 ms lead to one timeout at 1600 ms.
    m_pathTimer.setSingleShot(true);
    m_pathTimer.setInterval(pathDelayMilliseconds);

    connect(m_pathField, &QLineEdit::editingFinished, this, &MaterialsView::onPathEditingFinished);
    connect(m_pathField, &QLineEdit::textEdited, this, &MaterialsView::onPathEdited);
    connect(&m_pathTimer, &QTimer::timeout, this, &MaterialsView::onPathTimerTimeout);
    connect(m_browseButton, &QPushButton::clicked, this,
        &MaterialsView::onMaterialsPathBrowseButtonClicked);
    connect(
        m_propertiesButton, &QPushButton::clicked, this, &MaterialsView::onPropertiesButtonClicked);
    connect(m_materialsViewModel, &ViewModel::Materials::MaterialsViewModel::currentPathChanged,
        this, &MaterialsView::onCurrentPathChanged);
    connect(m_materialsViewModel->getMaterialList().get(),
        &Libraries::Materials::MaterialLists::MaterialList::selectedMaterialsChanged, this,
        &MaterialsView::onSelectionChanged);

    const QString documents = QDir::toNativeSeparators(
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    const QSignalBlocker blocker(m_pathField);
    // The Documents folder is used when no path has been stored. setText also clears the field's
    // modified flag, so the restored text does not count as typed input.
    m_pathField->setText(QSettings().value(pathKey, documents).toString());
}

MaterialsView::~MaterialsView() = default;

// Does not set m_applyingPath, unlike applyTypedPath, so the field may be rewritten with the path
// that the view model reports.
void MaterialsView::applyInitialPath()
{
    if (m_pathField->text().isEmpty())
        return;
    listFolderOf(m_pathField->text());
    m_pathField->setModified(false);
}

void MaterialsView::onCurrentPathChanged(std::filesystem::path currentPath)
{
    // While typed text is being applied the field is left alone; rewriting it would change the
    // text and move the cursor under the user's hands.
    if (!m_applyingPath) {
        const QSignalBlocker blocker(m_pathField);
        // Shown with U+FFFD, a name that is not UTF-8 is refused if the field
        // is applied again, never read as another folder; for the same
        // reason it is not kept as a setting.
        m_pathField->setText(Libraries::Basics::toDisplayQString(currentPath));
    }
    if (ov::is_utf8_name(currentPath))
        QSettings().setValue(pathKey, m_pathField->text());
}

void MaterialsView::onSelectionChanged()
{
    postSelectionUpdate();
}

// Runs from the event loop after the selection signal and reads the selection as it is by then,
// not as it was when the call was queued.
void MaterialsView::onSelectionChangedDelayed()
{
    auto* properties = m_materialsViewModel->getPropertiesViewModel().get();
    // isHidden() tells whether the pane itself was hidden. isVisible() would also be false while a
    // parent of the pane is not shown.
    const bool propertiesShown = !m_propertiesContainer->isHidden();
    const auto& selected = m_materialsViewModel->getMaterialList()->getSelectedMaterials();
    MaterialDescriptorPtr current;
    if (selected.size() == 1) {
        current = selected.front()->getDescriptor();
    } else {
        // With none or several entries selected in the list, the material of the selected scene
        // objects is used, provided there is exactly one. A null result counts as no material.
        const auto sceneMaterials = m_sceneActions->getMaterialsOfSelectedObjects();
        if (sceneMaterials && sceneMaterials->size() == 1)
            current = sceneMaterials->front();
    }
    if (current) {
        m_materialNameField->setText(QString::fromStdWString(current->getName()));
        // A hidden pane is not filled, which spares the work; onPropertiesButtonClicked queues a
        // new update when the pane is shown.
        if (propertiesShown)
            properties->showMaterial(current);
    } else {
        m_materialNameField->clear();
        properties->clear();
    }
}

// editingFinished comes on Return and again when focus is lost. The modified flag, cleared by
// applyTypedPath, keeps the second signal from listing the folder again.
void MaterialsView::onPathEditingFinished()
{
    if (!m_pathField->isModified())
        return;
    applyTypedPath();
    // Drops the timeout still pending from the last keystroke, as the text has just been applied.
    m_pathTimer.stop();
}

void MaterialsView::onPathEdited()
{
    if (m_pathField->isModified())
        m_pathTimer.start();
}

void MaterialsView::onPathTimerTimeout()
{
    if (m_pathField->isModified())
        applyTypedPath();
}

void MaterialsView::onMaterialsPathBrowseButtonClicked()
{
    const QString folder = QFileDialog::getExistingDirectory(window(),
        tr("Select Materials Folder"), m_pathField->text().trimmed(), QFileDialog::ShowDirsOnly);
    // A cancelled dialog returns a null string, and the current folder then stays.
    if (!folder.isNull())
        listFolderOf(folder);
}

void MaterialsView::onPropertiesButtonClicked()
{
    // The button is checkable and has already toggled when clicked arrives, so isChecked() is the
    // new state.
    m_propertiesContainer->setVisible(m_propertiesButton->isChecked());
    if (!m_propertiesContainer->isHidden())
        postSelectionUpdate();
}

// The flag covers a currentPathChanged that arrives before listFolderOf returns, so setCurrentPath
// has to emit it directly. The text is marked unmodified even if it was refused, so the same text
// is not tried again until it is edited.
void MaterialsView::applyTypedPath()
{
    m_applyingPath = true;
    listFolderOf(m_pathField->text());
    m_pathField->setModified(false);
    m_applyingPath = false;
}

void MaterialsView::listFolderOf(const QString& text)
{
    // Without a usable path from chosenPath the view model is not touched and the listed folder
    // stays.
    if (const auto folder = Libraries::View::Helpers::chosenPath(this, text))
        m_materialsViewModel->setCurrentPath(*folder);
}

void MaterialsView::postSelectionUpdate()
{
    // The method is looked up by name at run time, so renaming onSelectionChangedDelayed means
    // changing this string too, and it must stay a slot or invokable.
    QMetaObject::invokeMethod(this, "onSelectionChangedDelayed", Qt::QueuedConnection);
}

} // namespace Vistrel::Viewer::View::Materials
