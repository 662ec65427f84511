/*
 * Phrases are folded once when the list is built, and each title is folded on every firstIn call,
 * so matching is a substring search on folded text; containsWholeWords then checks the characters
 * around each hit.
 */
#include "monitor/title_rules.h"

namespace pestrel {

namespace {

bool isWordCharacter(QChar c) {
    return c.isLetterOrNumber();
}

// Whether `phrase` stands in `text` (both folded) with no word character just before or after it.
bool containsWholeWords(const QString& text, const QString& phrase) {
    // Each search restarts one past the last hit, so a later occurrence is still tried: "tube" in
    // "youtube tube" fails at 3, after a "u", and matches at 8.
    for (qsizetype at = text.indexOf(phrase); at >= 0; at = text.indexOf(phrase, at + 1)) {
        const qsizetype end = at + phrase.size();
        // A phrase that starts or ends with punctuation ("c++", ".com") is bounded there already.
        const bool startsClear = at == 0 || !isWordCharacter(phrase.front()) || !isWordCharacter(text[at - 1]);
        const bool endsClear = end == text.size() || !isWordCharacter(phrase.back()) || !isWordCharacter(text[end]);
        if (startsClear && endsClear) return true;
    }
    return false;
}

}  // namespace

QString foldForMatching(const QString& text) {
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString folded;
    folded.reserve(decomposed.size());
    bool space = false;
    for (const QChar c : decomposed) {
        // Drops the combining marks split off by the decomposition, so "Café" folds like "Cafe".
        if (c.isMark()) continue;
        if (c.isSpace()) {
            // A space only marks a pending separator, written before the next other character, so
            // leading spaces never set it and trailing ones are never written.
            space = !folded.isEmpty();
            continue;
        }
        if (space) folded += u' ';
        space = false;
        folded += c;
    }
    return folded.toCaseFolded();
}

PhraseList::PhraseList(const std::vector<std::string>& phrases) {
    for (const std::string& phrase : phrases) {
        QString folded = foldForMatching(QString::fromStdString(phrase));
        if (!folded.isEmpty()) entries_.push_back({phrase, std::move(folded)});
    }
}

std::optional<std::string> PhraseList::firstIn(std::string_view title) const {
    // With nothing to match, the title is not folded.
    if (entries_.empty() || title.empty()) return std::nullopt;
    const QString folded = foldForMatching(QString::fromUtf8(title.data(), qsizetype(title.size())));
    // The answer is the first matching phrase in the user's order, not the one that comes earliest
    // in the title.
    for (const Entry& entry : entries_) {
        if (containsWholeWords(folded, entry.folded)) return entry.written;
    }
    return std::nullopt;
}

}  // namespace pestrel
