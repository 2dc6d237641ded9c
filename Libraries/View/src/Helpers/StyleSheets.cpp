/*
 * Loads style sheets from UTF-8 files onto widgets and makes widgets evaluate their style again.
 * The file functions share one reader, which reports a file it can't open in a message box and
 * returns nothing, so the widget keeps the sheet it had.
 */
#include <Libraries/View/Helpers/StyleSheets.h>

#include <QFile>
#include <QMessageBox>
#include <QStyle>
#include <QWidget>

#include <optional>

namespace Libraries::View::Helpers {

namespace {

std::optional<QString> readSheet(QWidget* widget, const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        QMessageBox::critical(widget, QString(),
            QStringLiteral("Unable to open style sheet '%1'").arg(fileName), QMessageBox::Ok);
        return std::nullopt;
    }
    return QString::fromUtf8(file.readAll());
}

} // namespace

void applyStyleSheetFile(QWidget* widget, const QString& fileName)
{
    if (const auto sheet = readSheet(widget, fileName))
        widget->setStyleSheet(*sheet);
}

void appendStyleSheetFile(QWidget* widget, const QString& fileName)
{
    if (const auto sheet = readSheet(widget, fileName))
        widget->setStyleSheet(widget->styleSheet() + *sheet);
}

void applyStyleSheetFiles(QWidget* widget, const QString& firstFile, const QString& secondFile)
{
    // Both files are read before the widget is touched, so it never ends up with only the first
    // sheet.
    const auto first = readSheet(widget, firstFile);
    if (!first)
        return;
    if (const auto second = readSheet(widget, secondFile))
        widget->setStyleSheet(*first + *second);
}

void refreshStyleSheet(QWidget* widget)
{
    if (widget)
        widget->setStyleSheet(widget->styleSheet());
}

void repolish(QWidget* widget)
{
    if (!widget)
        return;
    // Changing a dynamic property doesn't by itself reapply the selectors that test it; this pair
    // does.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

} // namespace Libraries::View::Helpers
