#pragma once

#include <QTimer>
#include <QWidget>

class QGridLayout;
class QLabel;

namespace Libraries::View::Widgets {
class ElideLabel;
class IncompressiblePushButton;
class IntegerSlider;
class ProgressIndicator;
} // namespace Libraries::View::Widgets

namespace Vistrel::Viewer::View::Lists {

/// A toolbar's thumbnail sizes: 100 to 256, starting at 178, unless the
/// concrete toolbar chooses others.
struct ThumbnailRange {
    int minimum = 100;
    int maximum = 256;
    int initial = 178;
};

/// The one-row toolbar above a thumbnail list: a menu button, the entry
/// counter, a busy indicator with a progress text that take the counter's
/// place while a load outlasts a delay, and a thumbnail-size slider between
/// two picture labels. GUI thread only.
class ListToolBar : public QWidget {
    Q_OBJECT

public:
    ~ListToolBar() override;

    int thumbnailSize() const;
    /// Out-of-range sizes become the minimum; the slider's value is then
    /// reported as final.
    void setThumbnailSize(int size);
    void setInfoText(const QString& text);
    QString infoText() const;
    QString progressText() const;
    /// Shows the progress after `delayMilliseconds`, at once for 0 or less.
    void startProgress(int delayMilliseconds);
    /// Only while the progress runs; the text shown is refreshed at most
    /// every 100 ms once the delay has passed.
    void setProgressText(const QString& text);
    void stopProgress();

signals:
    void menuButtonClicked(QRect menuButtonRect);
    void thumbnailSizeChanged(int thumbnailSize, bool final);

protected:
    /// Lays out the menu button in column 0 and the rest from
    /// `firstSharedColumn` on, after a 9-pixel gap; the columns between are
    /// the concrete toolbar's.
    explicit ListToolBar(int firstSharedColumn, ThumbnailRange range = {});

    QGridLayout* m_gridLayout;

private slots:
    void onDelayTimerTimeout();
    void onMenuButtonClicked();
    void onThumbnailSizeChanging(int value);
    void onThumbnailSizeChanged(int value);

private:
    void showProgress();

    Libraries::View::Widgets::IncompressiblePushButton* m_menuButton;
    Libraries::View::Widgets::ElideLabel* m_infoLabel;
    Libraries::View::Widgets::ElideLabel* m_progressLabel;
    Libraries::View::Widgets::ProgressIndicator* m_progressIndicator;
    ThumbnailRange m_range;
    QTimer m_delayTimer;
    QString m_pendingProgressText;
    bool m_progressActive = false;
    Libraries::View::Widgets::IntegerSlider* m_thumbnailSlider;
    QLabel* m_smallThumbnailsLabel;
    QLabel* m_largeThumbnailsLabel;
};

} // namespace Vistrel::Viewer::View::Lists
