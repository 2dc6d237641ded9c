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

/// A toolbar's thumbnail sizes: 100 to 256, starting at 178, unless the
/// concrete toolbar chooses others.
struct ThumbnailRange {
    int minimum = 100;
    int maximum = 256;
    int initial = 178;
};

/// Whether the slider sits between two picture labels ("style"
/// "smallThumbnailsLabel" and "largeThumbnailsLabel"), whose pictures come
/// from the concrete toolbar's style sheet.
enum class ThumbnailSizeLabels { Shown, None };

/// The one-row toolbar above a thumbnail list: a menu button, the entry
/// counter, a busy indicator with a progress text that take the counter's
/// place while a load outlasts a delay, and a thumbnail-size slider. GUI
/// thread only.
class ThumbnailListToolBar : public QWidget {
    Q_OBJECT

public:
    ~ThumbnailListToolBar() override;

    int thumbnailSize() const;
    /// For a stored size: out-of-range sizes become the minimum; the
    /// slider's value is then reported as final.
    void setThumbnailSize(int size);
    /// Moves the slider without a signal; out-of-range sizes are clamped.
    void setThumbnailSizeSilently(int size);

    void setInfoText(const QString& text);
    QString infoText() const;
    QString progressText() const;
    /// Whether the busy indicator has taken the counter's place.
    bool isProgressShown() const;

    /// Shows the progress after `delayMilliseconds`, at once for 0 or less.
    void startProgress(int delayMilliseconds);
    /// Only while the progress runs; the text shown is refreshed at most
    /// every 100 ms once the delay has passed.
    void setProgressText(const QString& text);
    void stopProgress();

    IncompressiblePushButton* menuButton() const { return m_menuButton; }
    IntegerSlider* thumbnailSlider() const { return m_thumbnailSlider; }

signals:
    void menuButtonClicked(QRect menuButtonRect);
    void thumbnailSizeChanged(int thumbnailSize, bool final);

protected:
    /// Lays out the menu button in column 0 and the rest from
    /// `firstSharedColumn` on, after a 9-pixel gap; the columns between are
    /// the concrete toolbar's.
    ThumbnailListToolBar(int firstSharedColumn, ThumbnailRange range, ThumbnailSizeLabels labels);

protected slots:
    void onDelayTimerTimeout();
    void onMenuButtonClicked();
    void onThumbnailSizeChanging(int value);
    void onThumbnailSizeChanged(int value);

protected:
    QGridLayout* m_gridLayout;

private:
    void addThumbnailSlider(int column, ThumbnailSizeLabels labels);
    void showProgress();

    ThumbnailRange m_range;
    IncompressiblePushButton* m_menuButton;
    ElideLabel* m_infoLabel;
    ElideLabel* m_progressLabel;
    ProgressIndicator* m_progressIndicator;
    IntegerSlider* m_thumbnailSlider = nullptr;
    QTimer m_delayTimer;
    QString m_pendingProgressText;
    bool m_progressActive = false;
};

} // namespace Libraries::View::Widgets
