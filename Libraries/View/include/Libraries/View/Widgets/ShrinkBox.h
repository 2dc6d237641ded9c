#pragma once

#include <QResizeEvent>
#include <QWidget>

#include <algorithm>

namespace Libraries::View::Widgets {

/// Lets its container make it smaller than its content's minimum size: the
/// content keeps at least its minimum size hint and is clipped at the
/// right and bottom. Style "shrinkBox" (a transparent background). The
/// content becomes the box's child.
template <class T> class ShrinkBox : public QWidget {
public:
    ShrinkBox(T* content, QSizePolicy::Policy horizontal, QSizePolicy::Policy vertical)
        : m_contentWidget(content)
    {
        content->setParent(this);
        setProperty("style", QStringLiteral("shrinkBox"));
        setSizePolicy(horizontal, vertical);
    }
    ~ShrinkBox() override = default;

    T* contentWidget() const { return m_contentWidget; }

    QSize sizeHint() const override { return m_contentWidget->sizeHint(); }
    QSize minimumSizeHint() const override { return { 0, 0 }; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        const QSize minimum = m_contentWidget->minimumSizeHint();
        m_contentWidget->setGeometry(0, 0, std::max(event->size().width(), minimum.width()),
            std::max(event->size().height(), minimum.height()));
    }

private:
    T* m_contentWidget;
};

} // namespace Libraries::View::Widgets
