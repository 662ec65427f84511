#include "ui/home/phrase_chips_editor.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <utility>

#include "monitor/title_rules.h"
#include "toolkit/widgets/flow_layout.h"
#include "ui/style/controls.h"
#include "ui/style/display_text.h"
#include "ui/style/focus_ring.h"
#include "ui/style/icons.h"
#include "ui/style/labels.h"
#include "ui/style/theme.h"

namespace pestrel {
namespace {

constexpr int kChipHeight = 26;
constexpr qreal kChipPoints = 9.5;

// The small round button at a chip's end that removes its phrase. Besides a click, Space, Enter, Return, Delete
// and Backspace press it while it has the focus.
class RemoveButton final : public QAbstractButton {
public:
    explicit RemoveButton(const QString& phrase) {
        followKeyboardUse();
        setObjectName(QStringLiteral("removePhrase"));
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(20, 20);
        setAccessibleName(PhraseChipsEditor::tr("Remove %1").arg(shortenedForDisplay(phrase, kToolTipLimit)));
        setToolTip(fullTextToolTip(PhraseChipsEditor::tr("Remove %1").arg(phrase)));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        const bool lit = underMouse() || isDown();
        if (lit) {
            p.setPen(Qt::NoPen);
            p.setBrush(withOpacity(Theme::textPrimary, isDown() ? 0.18 : 0.10));
            p.drawEllipse(box);
        }
        const BorderSide ring = focusRingSide(this);
        if (ring.width > 0) {
            p.setPen(QPen(ring.color, ring.width));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(box.adjusted(ring.width / 2.0, ring.width / 2.0, -ring.width / 2.0, -ring.width / 2.0));
        }
        const int icon = 12;
        p.drawPixmap(QPointF((width() - icon) / 2.0, (height() - icon) / 2.0),
                     iconPixmap(IconKind::close, lit || ring.width > 0 ? Theme::textPrimary : Theme::textSecondary,
                                icon, devicePixelRatioF()));
    }
    void keyPressEvent(QKeyEvent* event) override {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Delete:
        case Qt::Key_Backspace:
            if (!event->isAutoRepeat()) click();
            return;
        default: QAbstractButton::keyPressEvent(event);
        }
    }
    void enterEvent(QEnterEvent* event) override {
        QAbstractButton::enterEvent(event);
        update();
    }
    void leaveEvent(QEvent* event) override {
        QAbstractButton::leaveEvent(event);
        update();
    }
};

// One phrase: its text on a raised pill, cut to kChipTextWidth, and its remove button.
class PhraseChip final : public QWidget {
public:
    PhraseChip(const QString& phrase, std::function<void()> onRemove) {
        setObjectName(QStringLiteral("phraseChip"));
        setFixedHeight(kChipHeight);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(10, 0, 3, 0);
        layout->setSpacing(2);
        auto* text = new ElidedLabel(phrase);
        text->setObjectName(QStringLiteral("phraseText"));
        text->setFont(sizedFont(text->font(), kChipPoints, QFont::Medium));
        setTextColor(text, Theme::textPrimary);
        text->setMaximumWidth(PhraseChipsEditor::kChipTextWidth);
        layout->addWidget(text);
        remove_ = new RemoveButton(phrase);
        connect(remove_, &QAbstractButton::clicked, this, [onRemove = std::move(onRemove)] { onRemove(); });
        layout->addWidget(remove_);
    }
    QAbstractButton* removeButton() const { return remove_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(Theme::outline, 1));
        p.setBrush(Theme::surfaceRaised);
        p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    }

private:
    QAbstractButton* remove_;
};

// A suggestion: "+ phrase" on an outlined pill, quieter than a chip, so that it reads as not yet chosen.
class SuggestionButton final : public Control {
public:
    SuggestionButton(const QString& phrase, const QString& heading, std::function<void()> onPressed)
        : Control(PhraseChipsEditor::tr("+ %1").arg(phrase), std::move(onPressed), nullptr) {
        setObjectName(QStringLiteral("suggestPhrase"));
        setFont(sizedFont(font(), kChipPoints, QFont::Medium));
        setFixedHeight(kChipHeight);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setAccessibleName(PhraseChipsEditor::tr("Add %1").arg(phrase));
        setAccessibleDescription(PhraseChipsEditor::tr("Suggested for %1").arg(heading));
    }

protected:
    ControlLook look() const override {
        ControlLook l;
        l.text = underMouse() ? Theme::textPrimary : Theme::textSecondary;
        l.border = focusRingSide(this, BorderSide{Theme::outline, 1});
        l.radius = -1;
        l.padding = QMargins(10, 0, 10, 0);
        l.minimum = QSize(0, kChipHeight);
        return l;
    }
    void enterEvent(QEnterEvent* event) override {
        Control::enterEvent(event);
        update();
    }
    void leaveEvent(QEvent* event) override {
        Control::leaveEvent(event);
        update();
    }
};

// `text` trimmed and cut to the longest phrase. A cut between the halves of a surrogate pair (the field's own
// limit makes one) drops the lone half.
QString cleanedPhrase(const QString& text) {
    QString phrase = text.trimmed().left(PhraseChipsEditor::kMaxPhraseLength);
    if (!phrase.isEmpty() && phrase.back().isHighSurrogate()) phrase.chop(1);
    return phrase.trimmed();
}

}  // namespace

PhraseChipsEditor::PhraseChipsEditor(const QString& heading, QWidget* parent) : QWidget(parent), heading_(heading) {
    setObjectName(QStringLiteral("phraseChipsEditor"));
    setAccessibleName(heading);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(10);
    headingLabel_ = textLabel(heading, Theme::textSecondary, 10.5, QFont::DemiBold);
    headingLabel_->setObjectName(QStringLiteral("phraseHeading"));
    top->addWidget(headingLabel_);
    addField_ = new QLineEdit;
    addField_->setObjectName(QStringLiteral("phraseAddField"));
    addField_->setMaxLength(kMaxPhraseLength);
    addField_->setPlaceholderText(tr("Add a word or phrase"));
    addField_->setAccessibleName(tr("Add to %1").arg(heading));
    addField_->setClearButtonEnabled(false);
    addField_->setFont(sizedFont(addField_->font(), kChipPoints, QFont::Normal));
    // As tall as a chip: the theme's field is sized for forms, this one sits in a line of chips.
    addField_->setStyleSheet(
        QStringLiteral("QLineEdit { padding: 3px 8px; border-radius: 13px; } QLineEdit:focus { padding: 2px 7px; }"));
    addField_->setFixedHeight(kChipHeight);
    connect(addField_, &QLineEdit::returnPressed, this, [this] {
        const QString typed = addField_->text();
        // A blank entry or one the list holds already leaves the list as it is; the field is emptied either way,
        // since what was typed is in the list.
        addField_->clear();
        if (!addPhrase(typed)) return;
        rebuild();
        emit phrasesChanged(phrases_);
    });
    top->addWidget(addField_, 1);
    column->addLayout(top);

    chipArea_ = new QWidget;
    chipArea_->setObjectName(QStringLiteral("phraseChips"));
    flow_ = new FlowLayout(6, 6, chipArea_);
    column->addWidget(chipArea_);
    rebuild();
}

void PhraseChipsEditor::setPhrases(const std::vector<std::string>& phrases) {
    phrases_ = phrases;
    rebuild();
}

void PhraseChipsEditor::setSuggestions(const std::vector<std::string>& suggestions) {
    suggestions_ = suggestions;
    rebuild();
}

void PhraseChipsEditor::setPlaceholder(const QString& placeholder) {
    addField_->setPlaceholderText(placeholder);
}

void PhraseChipsEditor::setDescription(const QString& description) {
    setAccessibleDescription(description);
    addField_->setAccessibleDescription(description);
    headingLabel_->setToolTip(fullTextToolTip(description));
}

bool PhraseChipsEditor::holds(const QString& phrase) const {
    const QString folded = foldForMatching(phrase);
    return std::any_of(phrases_.begin(), phrases_.end(), [&](const std::string& listed) {
        return foldForMatching(QString::fromStdString(listed)) == folded;
    });
}

bool PhraseChipsEditor::addPhrase(const QString& text) {
    const QString phrase = cleanedPhrase(text);
    // Blank to the matching as well: a phrase of nothing but marks or spaces would match no title.
    if (foldForMatching(phrase).isEmpty() || holds(phrase)) return false;
    phrases_.push_back(phrase.toStdString());
    return true;
}

void PhraseChipsEditor::rebuild() {
    // The pressed button may be among the old widgets: they go once control is back in the event loop.
    while (QLayoutItem* item = flow_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    removeButtons_.clear();
    suggestionButtons_.clear();
    for (std::size_t i = 0; i < phrases_.size(); ++i) {
        auto* chip = new PhraseChip(QString::fromStdString(phrases_[i]), [this, i] {
            phrases_.erase(phrases_.begin() + static_cast<std::ptrdiff_t>(i));
            rebuild();
            // The next chip takes the place and the focus of the one removed.
            focusAt(removeButtons_, i);
            emit phrasesChanged(phrases_);
        });
        chip->removeButton()->setAccessibleDescription(heading_);
        flow_->addWidget(chip);
        chip->show();
        removeButtons_.push_back(chip->removeButton());
    }
    std::vector<QString> offered;
    for (const std::string& suggestion : suggestions_) {
        const QString phrase = cleanedPhrase(QString::fromStdString(suggestion));
        const QString folded = foldForMatching(phrase);
        if (folded.isEmpty() || holds(phrase)) continue;
        if (std::any_of(offered.begin(), offered.end(), [&](const QString& o) { return o == folded; })) continue;
        offered.push_back(folded);
        const std::size_t at = suggestionButtons_.size();
        auto* button = new SuggestionButton(phrase, heading_, [this, phrase, at] {
            if (!addPhrase(phrase)) return;
            rebuild();
            focusAt(suggestionButtons_, at);
            emit phrasesChanged(phrases_);
        });
        flow_->addWidget(button);
        button->show();
        suggestionButtons_.push_back(button);
    }
    // New widgets join the end of the window's Tab chain; put them right after the add field, in order.
    QWidget* previous = addField_;
    for (const auto* buttons : {&removeButtons_, &suggestionButtons_}) {
        for (QAbstractButton* button : *buttons) {
            QWidget::setTabOrder(previous, button);
            previous = button;
        }
    }
    chipArea_->setVisible(!removeButtons_.empty() || !suggestionButtons_.empty());
    updateGeometry();
}

void PhraseChipsEditor::focusAt(const std::vector<QAbstractButton*>& buttons, std::size_t index) {
    // The focus stays where the hands are: a ring shows only if the keyboard did it.
    if (buttons.empty())
        addField_->setFocus(Qt::OtherFocusReason);
    else
        buttons[std::min(index, buttons.size() - 1)]->setFocus(Qt::OtherFocusReason);
}

std::vector<std::string> commonDistractionSuggestions() {
    return {"YouTube", "Netflix", "Twitch", "Reddit", "Facebook", "Instagram", "TikTok"};
}

int PhraseChipsEditor::headingWidth() const {
    return headingLabel_->sizeHint().width();
}

void PhraseChipsEditor::setHeadingWidth(int width) {
    headingLabel_->setMinimumWidth(width);
}

}  // namespace pestrel
