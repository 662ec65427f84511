#pragma once

// Words and phrases matched against window titles. A browser's title names the page it shows, so a title says
// more than which window is in front: "Funny cats - YouTube - Firefox" is the same picked window as the
// documentation one tab over. Matching ignores case and accents and looks at whole words only: "tube" is not in
// "YouTube", "cafe" is in "Café Notes".

#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pestrel {

class PhraseList {
public:
    PhraseList() = default;
    // `phrases` in UTF-8 as the user wrote them; blank ones are left out.
    explicit PhraseList(const std::vector<std::string>& phrases);

    bool empty() const { return entries_.empty(); }
    // The first phrase, as the user wrote it, that stands in `title` (UTF-8) as whole words; nothing when none
    // does.
    std::optional<std::string> firstIn(std::string_view title) const;

private:
    struct Entry {
        std::string written;
        QString folded;
    };
    std::vector<Entry> entries_;
};

// `text` as the matching compares it: compatibility-decomposed, without combining marks, case-folded, and with
// every run of white space made one space (trimmed at both ends).
QString foldForMatching(const QString& text);

}  // namespace pestrel
