#pragma once

// The cards of the history page: a leaderboard row (rank, name and label editable in place, score, date) and a
// recent row (name, score, date), and the flat text button that the leaderboard row's name and label are.

#include <QAbstractButton>
#include <QWidget>

#include "ui/history/history_screen.h"

class QLabel;
class QLineEdit;

namespace pestrel {

// A flat text button that draws its text on one line, cut with an ellipsis, left-aligned.
class TextButton final : public QAbstractButton {
    Q_OBJECT
public:
    explicit TextButton(QWidget* parent = nullptr);
    // Text shown muted while the text is empty.
    void setPlaceholder(const QString& placeholder);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString placeholder_;
};

// One card of the top ten: rank, name and label (each editable in place), score and date.
class LeaderboardRow final : public QWidget {
    Q_OBJECT
public:
    LeaderboardRow(int rank, SessionEntry entry, const HistoryActions& actions, QWidget* parent = nullptr);

    // Shows a newer version of the same record; a field being edited keeps its text.
    void setEntry(int rank, SessionEntry entry);
    const SessionEntry& entry() const { return entry_; }
    bool editingName() const { return editingName_; }
    bool editingLabel() const { return editingLabel_; }
    TextButton* nameButton() const { return nameButton_; }
    TextButton* labelButton() const { return labelButton_; }
    // The text fields, created on first use (null before).
    QLineEdit* nameField() const { return nameField_; }
    QLineEdit* labelField() const { return labelField_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void saveName();
    void saveLabel();
    void startEditing(bool name);
    void showState();

    int rank_;
    SessionEntry entry_;
    HistoryActions actions_;
    bool editingName_ = false;
    bool editingLabel_ = false;
    QLabel* rankLabel_;
    TextButton* nameButton_;
    TextButton* labelButton_;
    QWidget* nameEditor_;
    QWidget* labelEditor_;
    QLineEdit* nameField_ = nullptr;
    QLineEdit* labelField_ = nullptr;
    QLabel* score_;
    QLabel* date_;
};

// One card of the recent part: name, score and date, not editable.
class RecentRow final : public QWidget {
    Q_OBJECT
public:
    explicit RecentRow(SessionEntry entry, QWidget* parent = nullptr);
    void setEntry(SessionEntry entry);
    const SessionEntry& entry() const { return entry_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SessionEntry entry_;
    QLabel* name_;
    QLabel* score_;
    QLabel* date_;
};

}  // namespace pestrel
