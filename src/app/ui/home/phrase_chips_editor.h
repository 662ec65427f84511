#pragma once

// An editor for a short list of words and phrases that window titles are matched against ("Distractions",
// "Task words"): a heading and an add field on one line, and below them the phrases as removable chips, followed
// by the caller's suggestions as "+ phrase" buttons. Empty and without suggestions it takes a single line.
//
// The user adds a phrase by typing it and pressing Enter (trimmed, at most kMaxPhraseLength characters; a blank
// one, or one the list holds already in any letter case or accents, adds nothing) or by pressing a suggestion, and
// removes one with its chip's remove button (a click, or Enter, Space, Delete or Backspace while it has the focus).
// Every control is on the Tab chain and named for assistive technology. The phrases are shown as plain text.

#include <QString>
#include <QWidget>

#include <string>
#include <vector>

class QAbstractButton;
class QLabel;
class QLineEdit;

namespace pestrel {

class FlowLayout;

class PhraseChipsEditor final : public QWidget {
    Q_OBJECT
public:
    // The longest phrase the add field takes, in UTF-16 units; a longer one is cut (never inside a surrogate pair).
    static constexpr int kMaxPhraseLength = 100;
    // The widest a chip's text is drawn before it is cut with an ellipsis (the whole phrase is its tooltip).
    static constexpr int kChipTextWidth = 180;

    // An empty editor under `heading` ("Distractions"), offering no suggestions.
    explicit PhraseChipsEditor(const QString& heading, QWidget* parent = nullptr);

    // Shows `phrases` in their order, as given, in place of the current list. Emits nothing.
    void setPhrases(const std::vector<std::string>& phrases);
    // The phrases shown, in order, in UTF-8.
    const std::vector<std::string>& phrases() const { return phrases_; }

    // Phrases offered for adding with one press, each only while the list does not hold it. None by default; a
    // suggestion is never in the list until the user picks it.
    void setSuggestions(const std::vector<std::string>& suggestions);
    const std::vector<std::string>& suggestions() const { return suggestions_; }

    // The add field's placeholder; "Add a word or phrase" by default.
    void setPlaceholder(const QString& placeholder);
    // What the list does ("Windows whose title names one of these count as off task"): the heading's tooltip and
    // the accessible description of the editor and its add field.
    void setDescription(const QString& description);

    QString heading() const { return heading_; }
    // The width the heading takes, and the width to give it so that editors stacked together line up their add
    // fields.
    int headingWidth() const;
    void setHeadingWidth(int width);

signals:
    // After each change the user made (an add or a remove), with the whole new list.
    void phrasesChanged(const std::vector<std::string>& phrases);

private:
    // Appends `text` (trimmed and cut) to the list unless it is blank or listed already; whether it did.
    bool addPhrase(const QString& text);
    bool holds(const QString& phrase) const;
    // Builds the chips and suggestion buttons again from the lists.
    void rebuild();
    // Gives the focus to `buttons[index]`, the last one when past the end, the add field when there are none: after
    // a chip or suggestion goes, the focus stays in the same place rather than fall out of the editor.
    void focusAt(const std::vector<QAbstractButton*>& buttons, std::size_t index);

    QString heading_;
    std::vector<std::string> phrases_;
    std::vector<std::string> suggestions_;
    QLabel* headingLabel_ = nullptr;
    QLineEdit* addField_ = nullptr;
    QWidget* chipArea_ = nullptr;
    FlowLayout* flow_ = nullptr;
    std::vector<QAbstractButton*> removeButtons_;      // one per phrase, in order
    std::vector<QAbstractButton*> suggestionButtons_;  // the suggestions offered, in order
};

// Sites whose names a browser puts in its window titles and that often pull attention away: videos, streams and
// social feeds. Offered as distraction suggestions; one-letter or common-word names are left out, since matching is
// by whole words and would catch unrelated titles.
std::vector<std::string> commonDistractionSuggestions();

}  // namespace pestrel
