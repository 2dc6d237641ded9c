#pragma once

#include <QFileDialog>

namespace Libraries::View::Dialogs {

/// A save dialog whose default suffix follows the selected name filter, so
/// a typed name gets the extension of the chosen file type. Filters read
/// "Description (*.ext)"; only extensions of three characters count, any
/// other filter keeps the suffix as it was. GUI thread only.
class SaveFileDialog : public QFileDialog {
    Q_OBJECT
public:
    SaveFileDialog(
        QWidget* parent, const QString& caption, const QString& directory, const QString& filter);
    ~SaveFileDialog() override;

    /// Runs the modal save dialog; the chosen file's full path, or an empty
    /// text when it is cancelled or no file is selected.
    static QString getSaveFileName(
        QWidget* parent, const QString& caption, const QString& directory, const QString& filter);

    /// Takes the suffix of the selected filter first.
    int exec() override;

private slots:
    void onFilterSelected(const QString& filter);
};

} // namespace Libraries::View::Dialogs
