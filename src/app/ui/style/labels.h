#pragma once

// The fonts and labels every screen uses: a font at a size and weight, coloured text, icons as labels, tappable
// accent text, a one-line label that cuts its text instead of growing, and a notice banner.

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QString>

#include <functional>

#include "ui/style/icons.h"

class QToolButton;

namespace pestrel {

// `base` at `points` points and `weight`.
QFont sizedFont(QFont base, qreal points, QFont::Weight weight);
// `base` at `pixels` pixels and `weight`.
QFont pixelSizedFont(QFont base, int pixels, QFont::Weight weight);

// Sets `widget`'s window text colour, the colour a label draws its text in.
void setTextColor(QWidget* widget, const QColor& color);
// Sets `widget`'s text colour (window text, text and button text), size in points and weight.
void styleText(QWidget* widget, const QColor& color, qreal pointSize, QFont::Weight weight);

// Every label of the app comes from these factories or ElidedLabel, and all of them show their text as plain text.
// Names, titles and messages come from other programs' windows and from files; QLabel's default would take a text
// that looks like HTML ("<img src=...>") for rich text, draw it as such and load what it names.

// A plain-text label of `text`, unstyled.
QLabel* plainLabel(const QString& text = {}, QWidget* parent = nullptr);
// A label of `text` in `color` at `pointSize` and `weight`.
QLabel* textLabel(const QString& text, const QColor& color, qreal pointSize, QFont::Weight weight);
// A word-wrapped label of `text` in `color` at the widget font's size.
QLabel* wrappedLabel(const QString& text, const QColor& color);
// A label that shows the icon `kind` in `color`, `size` pixels square.
QLabel* iconLabel(IconKind kind, const QColor& color, int size);
// Tappable accent text ("Try again") that runs `onTap`.
QToolButton* accentLink(const QString& text, std::function<void()> onTap);

// A one-line label that cuts its text with an ellipsis instead of growing.
class ElidedLabel final : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text = {}, QWidget* parent = nullptr);
    // Shows `text` on one line (a line break shows as a space), cut to the display limit and then to the label's
    // width; the whole text is the tooltip and (up to the tooltip limit) the accessible name.
    void setFullText(const QString& text);
    QString fullText() const { return full_; }
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString full_;
    QString shown_;  // full_ cut to the display limit
};

// A notice over a screen's content: the icon `kind` and word-wrapped `text` on the raised surface, with a stripe of
// `color` down its left edge. It keeps its text's full height at any width.
class NoticeBanner final : public QWidget {
    Q_OBJECT
public:
    NoticeBanner(IconKind kind, const QColor& color, const QString& text, QWidget* parent = nullptr);
    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
    QLabel* text_;
};

}  // namespace pestrel
