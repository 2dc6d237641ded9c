#include <Libraries/View/Widgets/IncompressiblePushButton.h>

namespace Libraries::View::Widgets {

IncompressiblePushButton::IncompressiblePushButton(const QString& text)
    : QPushButton(text)
{
}

QSize IncompressiblePushButton::sizeHint() const
{
    const QSize hint = QPushButton::sizeHint();
    // Layouts ask for the hint before they distribute space, so the minimum
    // follows every change of text, font or style.
    const_cast<IncompressiblePushButton*>(this)->setMinimumSize(hint);
    return hint;
}

} // namespace Libraries::View::Widgets
