#pragma once

class QString;
class QWidget;

/// Style sheets from files (normally resources). A file that cannot be
/// opened shows "Unable to open style sheet '<name>'" over the widget and
/// leaves its sheet as it was. GUI thread only.
namespace Libraries::View::Helpers {

void applyStyleSheetFile(QWidget* widget, const QString& fileName);
/// The widget's current sheet followed by the file's content.
void appendStyleSheetFile(QWidget* widget, const QString& fileName);
/// Both files, first file first; nothing is set unless both open.
void applyStyleSheetFiles(QWidget* widget, const QString& firstFile, const QString& secondFile);
/// Sets the widget's sheet again, so rules on a changed "style" take effect.
void refreshStyleSheet(QWidget* widget);
void repolish(QWidget* widget);

} // namespace Libraries::View::Helpers
