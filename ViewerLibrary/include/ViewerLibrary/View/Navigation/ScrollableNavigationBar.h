#pragma once

#include <QObject>
#include <QRect>
#include <QSize>
#include <QVector>

class QPushButton;
class QRadioButton;
class QWidget;

namespace Libraries::ViewerLibrary::View::Basics {

/// A vertical column of navigation buttons laid over a host widget. Not a
/// widget itself: it places children of the host and watches the host's
/// resizes. When the host is too short for the column, a half-height scroll
/// button above and below a window of the buttons keeps every button
/// reachable. The buttons and the scroll boxes belong to the host (Qt
/// parent); the bar owns only its lists. Every button it makes carries the
/// dynamic properties "style" (the style class) and "button" (its name), on
/// which the style sheets select. GUI thread.
class ScrollableNavigationBar : public QObject {
    Q_OBJECT

public:
    /// `host` is not owned and must outlive the bar.
    explicit ScrollableNavigationBar(QWidget* host);
    ~ScrollableNavigationBar() override;

    /// A navigation button, child of the host; the caller adds it.
    QPushButton* createPushButton(const char* name, const QString& toolTip);
    QRadioButton* createRadioButton(const char* name, const QString& toolTip);

    /// Appends a widget (a button or a container holding one) to the
    /// column and filters its mouse moves.
    void addButton(QWidget* widget);
    /// Ends a group after the last widget; nothing on an empty column.
    void addSeparator();
    /// Gives every widget the button size and the scroll boxes half its
    /// height; called once after the last widget was added.
    void updateButtonSizes();
    /// The column's top-left corner in host coordinates; lays it out anew.
    void setPosition(int x, int y);
    /// The union of the shown widgets and scroll boxes; empty when none.
    QRect getBoundingRect() const;
    void resetCursor();

    bool eventFilter(QObject* watched, QEvent* event) override;

    QWidget* host() const { return m_host; }
    const QVector<QWidget*>& widgets() const { return m_widgets; }
    QWidget* scrollUpBox() const { return m_scrollUpBox; }
    QWidget* scrollDownBox() const { return m_scrollDownBox; }
    QPushButton* scrollUpButton() const { return m_scrollUpButton; }
    QPushButton* scrollDownButton() const { return m_scrollDownButton; }
    int firstVisible() const { return m_firstVisible; }
    QSize buttonSize() const { return m_buttonSize; }
    int spacing() const { return m_spacing; }

private Q_SLOTS:
    void onScrollUpButtonClicked();
    void onScrollDownButtonClicked();

private:
    template <class Button> Button* createButton(const char* name, const QString& toolTip);
    QWidget* createScrollBox(QPushButton* button);
    void updateLayout();
    void updateScrolledLayout();

    QWidget* m_host;
    int m_x = 0;
    int m_y = 0;
    QVector<QWidget*> m_widgets;
    QVector<bool> m_groupEnds;
    QSize m_buttonSize { 40, 40 };
    int m_spacing = 4;
    QPushButton* m_scrollUpButton = nullptr;
    QPushButton* m_scrollDownButton = nullptr;
    QWidget* m_scrollUpBox = nullptr;
    QWidget* m_scrollDownBox = nullptr;
    int m_firstVisible = 0;
};

} // namespace Libraries::ViewerLibrary::View::Basics
