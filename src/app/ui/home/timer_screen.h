#pragma once

// The home screen. Top to bottom: the top bar, the countdown (nine shares of the free height), the information
// column (one share: ready row, state strip, progress line, sound button), the window carousel, the controls row
// and the "1-min test" button. It shows the controller's fields and calls its operations; it keeps no state.

#include <QFont>
#include <QHash>
#include <QImage>
#include <QRegion>
#include <QWidget>

#include <memory>
#include <optional>
#include <utility>

#include "ui/home/session_controller.h"
#include "ui/style/tabular_figures.h"

class QLabel;
class QMenu;
class QToolButton;
class QVBoxLayout;

namespace pestrel {

class CountdownView;
class ModeBadge;
class PrimaryButton;
class SecondaryButton;
class DestructiveButton;
class WindowCarousel;

class TimerScreen final : public QWidget {
    Q_OBJECT
public:
    TimerScreen(SessionControllerArgs args, SessionControllerEnvironment environment = {}, QWidget* parent = nullptr);
    ~TimerScreen() override;

    SessionController& controller() { return *controller_; }

    // Re-reads every shown value from the controller.
    void refresh();

    // Tap on the session name: rename while a session is loaded past ready.
    void handlePrimaryTap();
    // Tap on the countdown: rename while a session is loaded past ready.
    void handleCountdownTap();

    // Places for the elements other screens bring (window carousel, ready row, sound button).
    QVBoxLayout* carouselSlot() const { return carouselSlot_; }
    QVBoxLayout* readyRowSlot() const { return readyRowSlot_; }
    QVBoxLayout* soundButtonSlot() const { return soundButtonSlot_; }

    // Window carousel: the one for the loaded session (replaced at every load).
    WindowCarousel* carousel() const { return carousel_; }

private:
    QWidget* buildTopBar();
    QWidget* buildStateStrip();
    QWidget* buildControlsRow();
    void refreshStateStrip();
    void refreshControls();
    // Window carousel: builds a fresh carousel when a new session was loaded.
    void refreshCarousel();

    std::unique_ptr<SessionController> controller_;

    QLabel* nameLabel_ = nullptr;
    QToolButton* timersButton_ = nullptr;
    QToolButton* historyButton_ = nullptr;
    QToolButton* overflowButton_ = nullptr;
    ModeBadge* modeBadge_ = nullptr;
    CountdownView* countdown_ = nullptr;
    QLabel* stateIcon_ = nullptr;
    QLabel* stateLabel_ = nullptr;
    QLabel* progressLabel_ = nullptr;
    QVBoxLayout* readyRowSlot_ = nullptr;
    QVBoxLayout* soundButtonSlot_ = nullptr;
    QToolButton* soundButton_ = nullptr;
    QVBoxLayout* carouselSlot_ = nullptr;
    WindowCarousel* carousel_ = nullptr;
    int carouselLoadCount_ = -1;
    QWidget* readyControls_ = nullptr;
    PrimaryButton* startButton_ = nullptr;
    QLabel* startHint_ = nullptr;
    QWidget* activeControls_ = nullptr;
    SecondaryButton* pauseButton_ = nullptr;
    SecondaryButton* skipButton_ = nullptr;
    DestructiveButton* abortButton_ = nullptr;
    QWidget* finishedControls_ = nullptr;
    PrimaryButton* startOverButton_ = nullptr;
    QToolButton* testButton_ = nullptr;
};

// The countdown area: the remaining time in the mode's countdown figures, scaled into a box 2.3 times as wide as
// high, with the progress hairline under it once a session has started. Tap and long press are the screen's.
class CountdownView final : public QWidget {
    Q_OBJECT
public:
    explicit CountdownView(QWidget* parent = nullptr);

    void setValues(const QString& text, FeedbackMode mode, double progress, bool showHairline);
    QString text() const { return text_; }
    // The countdown box for the current size (see the box rule in boxFor).
    QRectF box() const;
    // The box of an area of `size`: height = H - 12 (H - 14 with the hairline), at least 0, at most
    // W * 0.66 / 2.3; width = 2.3 x height; centred in the area.
    static QRectF boxFor(QSizeF size, bool showHairline);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The countdown's characters, each drawn once at the current size and colour. Text this large is filled as
    // outlines on every draw, most of the cost of a repaint; a new second then only copies images.
    struct GlyphImages {
        QFont font;
        QColor color;
        qreal dpr = 0;
        QHash<char16_t, std::pair<QImage, QPointF>> images;  // the image and where it sits from the pen position
    };
    // Where `text` goes in the current box: its figures at the size that fits, the start of its baseline, and the
    // room kept around each character for strokes that reach past its advance.
    struct TextPlacement {
        TabularFigures figures;
        QPointF origin;
        qreal pad;
    };
    TextPlacement placement(const QString& text) const;
    // How many device pixels of the hairline `progress` fills.
    long fillPixels(double progress) const;
    // The cells of the characters that differ when `after` replaces `before` and every other character stays where
    // it was; nothing when the text moves (another length, a separator changed).
    std::optional<QRegion> changedCells(const QString& before, const QString& after) const;
    void drawText(QPainter& painter, const TextPlacement& placed);

    GlyphImages glyphs_;
    QString text_;
    FeedbackMode mode_ = FeedbackMode::taunt;
    double progress_ = 0;
    bool hairline_ = false;
};

}  // namespace pestrel
