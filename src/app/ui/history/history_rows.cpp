/*
 * Draws the history cards and runs the leaderboard row's in-place editing. Numbers go through a
 * label that lays out and paints tabular figures, and names and labels are TextButtons. A click on
 * one swaps it for a lazily built line edit with a check mark. While either field is editing, the
 * row filters application-wide mouse presses so that a press outside the editor saves it. Saving
 * only reports through the HistoryActions callbacks and never changes the shown record, which
 * stays as it was until setEntry brings a newer one. The recent card re-elides its name to its
 * current width on every paint.
 */
#include "ui/history/history_rows.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cmath>

#include "ui/style/border_side.h"
#include "ui/style/display_text.h"
#include "ui/style/focus_ring.h"
#include "ui/style/icons.h"
#include "ui/style/labels.h"
#include "ui/style/tabular_figures.h"
#include "ui/style/theme.h"

namespace pestrel {

namespace {

// Fills the widget's whole rect as a rounded card in the surface colour, with anti-aliased
// corners.
void paintCard(QWidget* widget, int radius) {
    QPainter p(widget);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(widget->rect()), radius, radius);
    p.fillPath(path, Theme::surface);
}

// Numbers (rank, score, date) in tabular figures, so that columns of them line up and nothing shifts when a value
// changes.
class FiguresLabel final : public QLabel {
public:
    // The label starts with no parent, so whoever adds it to a layout becomes its parent.
    FiguresLabel(const QString& name, const QColor& color, qreal pointSize, QFont::Weight weight) {
        setObjectName(name);
        setTextFormat(Qt::PlainText);
        styleText(this, color, pointSize, weight);
    }
    // The width is the tabular advance of the text, rounded up, plus the horizontal margins, so
    // the number is never squeezed below its own width.
    QSize sizeHint() const override {
        const QMargins m = contentsMargins();
        return {static_cast<int>(std::ceil(figures().advance(text()))) + m.left() + m.right(),
                fontMetrics().height() + m.top() + m.bottom()};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        const TabularFigures shown = figures();
        const qreal width = shown.advance(text());
        const QRect r = contentsRect();
        // QRect::right() is left + width - 1, so the +1 makes right-aligned text end exactly on
        // the contents edge.
        const qreal x = alignment() & Qt::AlignRight ? r.right() + 1 - width : r.left();
        const QFontMetricsF metrics(font());
        // Centres the font's height in the contents rect and then drops by the ascent to reach the
        // baseline. For example, a top of 0, a height of 30, a font height of 20 and an ascent of
        // 16 give 5 + 16 = 21.
        const qreal baseline = r.top() + (r.height() - metrics.height()) / 2 + metrics.ascent();
        shown.draw(p, QPointF(x, baseline), text());
    }

private:
    // Built from the current palette and font on each call, so a later styleText change shows at
    // the next paint or size query.
    TabularFigures figures() const { return TabularFigures{palette().color(QPalette::WindowText), font()}; }
};

// The percent sign is part of the translatable text, so a language can place it before the number.
QString scoreText(int percent) {
    //: A session's on-task score in percent
    return LeaderboardRow::tr("%1%").arg(percent);
}

}  // namespace

// ---- TextButton -----------------------------------------------------------------------------------------------

TextButton::TextButton(QWidget* parent) : QAbstractButton(parent) {
    // Strong focus lets the button take focus by both Tab and click, so it can show the focus ring
    // drawn in paintEvent.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // It takes any horizontal space the layout offers but keeps a fixed height.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TextButton::setPlaceholder(const QString& placeholder) {
    placeholder_ = placeholder;
    update();
}

QSize TextButton::sizeHint() const {
    // An empty button is sized for its placeholder, so "Add label" fits before any label exists.
    const QString shown = text().isEmpty() ? placeholder_ : text();
    return {fontMetrics().horizontalAdvance(shown) + 4, fontMetrics().height() + 2};
}

QSize TextButton::minimumSizeHint() const {
    // Only 20 pixels wide at minimum, so a narrow row can shrink the button and paintEvent then
    // cuts the text with an ellipsis.
    return {20, fontMetrics().height() + 2};
}

void TextButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const bool empty = text().isEmpty();
    QColor color = palette().color(QPalette::WindowText);
    // An empty button draws its placeholder muted and in italics. Hovering lightens whichever
    // colour applies by 25 percent.
    if (empty) color = Theme::textMuted;
    if (underMouse()) color = color.lighter(125);
    p.setPen(color);
    QFont font = this->font();
    if (empty) font.setItalic(true);
    p.setFont(font);
    const QString shown = empty ? placeholder_ : text();
    // The text is elided to the full widget width, so anything past the right edge ends in an
    // ellipsis.
    p.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft, QFontMetrics(font).elidedText(shown, Qt::ElideRight, width()));
    const BorderSide ring = focusRingSide(this);
    if (ring.width > 0) {
        p.setPen(QPen(ring.color, ring.width));
        // The ring is inset one pixel on each side with 4-pixel corners and is drawn only when
        // focusRingSide reports a width above 0.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
    }
}

// ---- LeaderboardRow -------------------------------------------------------------------------------------------

namespace {

// A compact field with a check mark at its end; both are created hidden inside `editor`.
QLineEdit* buildEditor(QWidget* editor, qreal pointSize, const QColor& color, int checkSize,
                       std::function<void()> save) {
    // The field gets stretch 1 and the check mark keeps its own size at the end.
    auto* layout = new QHBoxLayout(editor);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* field = new QLineEdit(editor);
    styleText(field, color, pointSize, QFont::Normal);
    field->setStyleSheet(QStringLiteral("QLineEdit { padding: 1px 6px; } QLineEdit:focus { padding: 0px 5px; }"));
    auto* check = new QToolButton(editor);
    check->setObjectName(QStringLiteral("saveEdit"));
    check->setAccessibleName(LeaderboardRow::tr("Save"));
    check->setToolTip(LeaderboardRow::tr("Save"));
    check->setAutoRaise(true);
    check->setIcon(makeIcon(IconKind::check, Theme::accent));
    check->setIconSize(QSize(checkSize, checkSize));
    // Return in the field and a click on the check mark both call the same save function. The
    // editor is the connection context, so both connections end when the editor is destroyed.
    QObject::connect(field, &QLineEdit::returnPressed, editor, save);
    QObject::connect(check, &QToolButton::clicked, editor, save);
    layout->addWidget(field, 1);
    layout->addWidget(check);
    return field;
}

}  // namespace

// The child widgets are created without a parent and end up owned by this row once they are added
// to its layouts. The editors stay hidden, and the fields stay null, until the first click on the
// name or label.
LeaderboardRow::LeaderboardRow(int rank, SessionEntry entry, const HistoryActions& actions, QWidget* parent)
    : QWidget(parent),
      rank_(rank),
      entry_(std::move(entry)),
      actions_(actions),
      rankLabel_(new FiguresLabel(QStringLiteral("rankText"), Theme::accent, 16, QFont::Bold)),
      nameButton_(new TextButton),
      labelButton_(new TextButton),
      nameEditor_(new QWidget),
      labelEditor_(new QWidget),
      score_(new FiguresLabel(QStringLiteral("scoreText"), Theme::textPrimary, 15, QFont::Bold)),
      date_(new FiguresLabel(QStringLiteral("dateText"), Theme::textSecondary, 12, QFont::Normal)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 10, 16, 10);
    layout->setSpacing(12);
    // Wide enough for "#10" in the row's figures, or for the rank as the language writes it.
    rankLabel_->setMinimumWidth(32);
    rankLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(rankLabel_);

    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    nameButton_->setObjectName(QStringLiteral("nameButton"));
    styleText(nameButton_, Theme::textPrimary, 16, QFont::DemiBold);
    // A click on the name opens the name editor, and a click on the label opens the label editor.
    connect(nameButton_, &QAbstractButton::clicked, this, [this] { startEditing(true); });
    labelButton_->setObjectName(QStringLiteral("labelButton"));
    labelButton_->setPlaceholder(tr("Add label"));
    styleText(labelButton_, Theme::textMuted, 12, QFont::Normal);
    connect(labelButton_, &QAbstractButton::clicked, this, [this] { startEditing(false); });
    nameEditor_->hide();
    labelEditor_->hide();
    column->addWidget(nameButton_);
    column->addWidget(nameEditor_);
    column->addWidget(labelButton_);
    column->addWidget(labelEditor_);
    layout->addLayout(column, 1);
    layout->addWidget(score_);
    layout->addWidget(date_);
    // Fills every text and sets which of button or editor shows, from rank_, entry_ and the two
    // editing flags.
    showState();
}

// The fields are left as they are, so text typed during an edit survives a reload of the record.
void LeaderboardRow::setEntry(int rank, SessionEntry entry) {
    rank_ = rank;
    entry_ = std::move(entry);
    showState();
}

void LeaderboardRow::showState() {
    // Recomputes all shown text from rank_ and entry_ and swaps each button with its editor
    // according to its editing flag. Every state change ends here.
    rankLabel_->setText(tr("#%1").arg(rank_));
    const QString name = QString::fromStdString(entry_.name);
    const QString label = QString::fromStdString(entry_.label);
    nameButton_->setText(shortenedForDisplay(name));
    nameButton_->setToolTip(fullTextToolTip(name));
    // Buttons show the shortened text, while the tooltip carries the full text and the accessible
    // name is cut at kToolTipLimit.
    nameButton_->setAccessibleName(tr("Rename %1").arg(shortenedForDisplay(name, kToolTipLimit)));
    labelButton_->setText(shortenedForDisplay(label));
    labelButton_->setToolTip(fullTextToolTip(label));
    labelButton_->setAccessibleName(tr("Edit label, currently %1").arg(shortenedForDisplay(label, kToolTipLimit)));
    score_->setText(scoreText(entry_.scorePercent));
    date_->setText(formatDate(entry_.completedAt));
    nameButton_->setVisible(!editingName_);
    nameEditor_->setVisible(editingName_);
    labelButton_->setVisible(!editingLabel_);
    labelEditor_->setVisible(editingLabel_);
}

void LeaderboardRow::startEditing(bool name) {
    // A reference to the member pointer, so building the field here stores it in nameField_ or
    // labelField_.
    QLineEdit*& field = name ? nameField_ : labelField_;
    // The field is built and filled only on the first edit. Later edits start from whatever text
    // the field last held.
    if (!field) {
        field = name ? buildEditor(nameEditor_, 16, Theme::textPrimary, 18, [this] { saveName(); })
                     : buildEditor(labelEditor_, 12, Theme::textSecondary, 14, [this] { saveLabel(); });
        field->setObjectName(name ? QStringLiteral("nameField") : QStringLiteral("labelField"));
        field->setAccessibleName(name ? tr("Name") : tr("Label"));
        const QString text = QString::fromStdString(name ? entry_.name : entry_.label);
        // A field keeps 32767 characters unless told otherwise; saving it unchanged must not cut a longer text.
        field->setMaxLength(std::max<int>(field->maxLength(), int(std::min<qsizetype>(text.size(), INT_MAX))));
        field->setText(text);
    }
    (name ? editingName_ : editingLabel_) = true;
    showState();
    field->setFocus(Qt::OtherFocusReason);
    // A press anywhere outside the field saves it.
    qApp->installEventFilter(this);
}

// Ends the name edit and reports the trimmed text. An empty name or an unchanged one is not
// reported, but the edit still closes.
void LeaderboardRow::saveName() {
    // The guard makes a second call harmless, for example when Return and an outside press both
    // reach saving.
    if (!editingName_) return;
    editingName_ = false;
    const QString text = nameField_->text().trimmed();
    if (!text.isEmpty() && text.toStdString() != entry_.name && actions_.onRename) {
        actions_.onRename(entry_.id, text.toStdString());
    }
    // The application filter stays installed while the label is still editing, because it is
    // shared by both fields.
    if (!editingLabel_) qApp->removeEventFilter(this);
    showState();
}

// Like saveName, but an empty label is reported, so clearing the text removes the label.
void LeaderboardRow::saveLabel() {
    if (!editingLabel_) return;
    editingLabel_ = false;
    const QString text = labelField_->text().trimmed();
    if (text.toStdString() != entry_.label && actions_.onRelabel) actions_.onRelabel(entry_.id, text.toStdString());
    if (!editingName_) qApp->removeEventFilter(this);
    showState();
}

// Installed on the application object, so it sees presses meant for any widget in any window.
bool LeaderboardRow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        auto outside = [&](QWidget* editor) {
            // The editor's global rect takes in both the field and its check mark, so a press on
            // the check mark is not counted as outside. A hidden editor never counts.
            return editor->isVisible() && !QRect(editor->mapToGlobal(QPoint(0, 0)), editor->size()).contains(at);
        };
        // Saving here, before the press reaches its target, so a tap on another row's name starts that edit
        // after this one has ended.
        if (editingName_ && outside(nameEditor_)) saveName();
        if (editingLabel_ && outside(labelEditor_)) saveLabel();
    }
    // The press is never consumed and still reaches its target after the save.
    return QWidget::eventFilter(watched, event);
}

void LeaderboardRow::paintEvent(QPaintEvent*) {
    // Corner radius 12 for leaderboard cards, against 10 for recent cards.
    paintCard(this, 12);
}

// ---- RecentRow ------------------------------------------------------------------------------------------------

RecentRow::RecentRow(SessionEntry entry, QWidget* parent)
    : QWidget(parent),
      entry_(std::move(entry)),
      name_(textLabel({}, Theme::textSecondary, 13, QFont::Normal)),
      score_(new FiguresLabel(QStringLiteral("scoreText"), Theme::textSecondary, 13, QFont::Normal)),
      date_(new FiguresLabel(QStringLiteral("dateText"), Theme::textMuted, 12, QFont::Normal)) {
    // A recent row has no control of its own: it takes focus itself, so that Delete can reach it.
    setFocusPolicy(Qt::StrongFocus);
    // The description tells assistive tools that Delete removes the row.
    setAccessibleDescription(tr("Press Delete to remove it from your history."));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 8);
    layout->setSpacing(12);
    name_->setMinimumWidth(20);
    // An ignored horizontal policy keeps a long name from widening the row. The name gets the
    // stretch space left over, no less than 20 pixels, and paintEvent cuts it to fit.
    name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(name_, 1);
    layout->addWidget(score_);
    layout->addWidget(date_);
    // setEntry is called with a copy of the member it then moves from, which fills all three
    // labels the first time.
    setEntry(entry_);
}

void RecentRow::setEntry(SessionEntry entry) {
    entry_ = std::move(entry);
    const QString name = shortenedForDisplay(QString::fromStdString(entry_.name));
    // Before layout the label may still be narrow, so at least 200 pixels are used here.
    // paintEvent later cuts to the real width.
    name_->setText(name_->fontMetrics().elidedText(name, Qt::ElideRight, std::max(name_->width(), 200)));
    name_->setToolTip(fullTextToolTip(QString::fromStdString(entry_.name)));
    name_->setAccessibleName(shortenedForDisplay(QString::fromStdString(entry_.name), kToolTipLimit));
    score_->setText(scoreText(entry_.scorePercent));
    date_->setText(formatDate(entry_.completedAt));
    //: A recent session: its name, score and date
    setAccessibleName(tr("%1, %2, %3").arg(name, score_->text(), date_->text()));
}

// Paints the card and, when focused, a ring that follows its rounded edge.
void RecentRow::paintEvent(QPaintEvent*) {
    // The name is cut to the width it has now.
    const QString name = shortenedForDisplay(QString::fromStdString(entry_.name));
    const QString cut = name_->fontMetrics().elidedText(name, Qt::ElideRight, name_->width());
    // A text is set only when the cut differs, so a repaint that changes nothing does not touch
    // the label.
    if (name_->text() != cut) name_->setText(cut);
    paintCard(this, 10);
    const BorderSide ring = focusRingSide(this);
    if (ring.width > 0) {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(ring.color, ring.width));
        const qreal inset = ring.width / 2.0;
        // The pen is centred on the path, so insetting by half its width keeps the stroke inside
        // the widget. The corner radius shrinks by the same amount to follow the card's 10-pixel
        // corner; a 2-pixel ring gives an inset of 1 and a radius of 9.
        p.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 10 - inset, 10 - inset);
    }
}

}  // namespace pestrel
