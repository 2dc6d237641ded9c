/*
 * Runs a save dialog whose default suffix follows the chosen name filter, so a name typed without
 * an extension gets one. exec() applies the preselected filter itself, because filterSelected
 * reports only the choices made later.
 */
#include <Libraries/View/Dialogs/SaveFileDialog.h>

#include <QRegularExpression>

namespace Libraries::View::Dialogs {

SaveFileDialog::SaveFileDialog(
    QWidget* parent, const QString& caption, const QString& directory, const QString& filter)
    : QFileDialog(parent, caption, directory, filter)
{
    setAcceptMode(QFileDialog::AcceptSave);
    connect(this, &QFileDialog::filterSelected, this, &SaveFileDialog::onFilterSelected);
}

SaveFileDialog::~SaveFileDialog() = default;

QString SaveFileDialog::getSaveFileName(
    QWidget* parent, const QString& caption, const QString& directory, const QString& filter)
{
    SaveFileDialog dialog(parent, caption, directory, filter);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.front();
}

int SaveFileDialog::exec()
{
    onFilterSelected(selectedNameFilter());
    return QFileDialog::exec();
}

void SaveFileDialog::onFilterSelected(const QString& filter)
{
    // Matches a filter with a single three-character extension: "Images (*.png)" gives "png".
    // "Images (*.png *.jpg)" and "Text (*.md)" do not match, and the previous suffix stays.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[^(]*[(][*][.](...)[)]")),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(filter);
    if (match.hasMatch())
        setDefaultSuffix(match.captured(1));
}

} // namespace Libraries::View::Dialogs
