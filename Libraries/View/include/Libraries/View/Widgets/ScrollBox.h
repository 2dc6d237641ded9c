#pragma once

#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

namespace Libraries::View::Widgets {

/// Wraps a content widget in a scroll area, so a tall content scrolls
/// instead of making its window grow. A hidden content lets the box
/// collapse to nothing. The content is owned through its Qt parents.
template <class T> class ScrollBox : public QWidget {
public:
    explicit ScrollBox(T* content)
        : m_contentWidget(content)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(2, 2, 2, 2);
        layout->setSpacing(0);
        auto* scrollArea = new QScrollArea;
        scrollArea->setWidgetResizable(true);
        layout->addWidget(scrollArea);
        auto* holder = new QWidget;
        auto* holderLayout = new QVBoxLayout(holder);
        holderLayout->setContentsMargins(0, 0, 0, 0);
        holderLayout->setSpacing(0);
        holderLayout->addWidget(content);
        scrollArea->setWidget(holder);
    }
    ~ScrollBox() override = default;

    T* contentWidget() const { return m_contentWidget; }

    QSize sizeHint() const override
    {
        if (m_contentWidget->isHidden())
            return { 0, 0 };
        // Room for the margins and the scroll area's frame around the
        // content's own wish.
        return layout()->minimumSize().expandedTo(m_contentWidget->sizeHint() + QSize(8, 8));
    }

    QSize minimumSizeHint() const override
    {
        if (m_contentWidget->isHidden())
            return { 0, 0 };
        return layout()->minimumSize();
    }

private:
    T* m_contentWidget;
};

} // namespace Libraries::View::Widgets
