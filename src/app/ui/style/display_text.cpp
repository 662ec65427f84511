#include "ui/style/display_text.h"

namespace pestrel {

QString shortenedForDisplay(const QString& text, qsizetype limit) {
    if (text.size() <= limit || limit < 1) return text;
    qsizetype end = limit - 1;  // room for the ellipsis
    if (end > 0 && text.at(end - 1).isHighSurrogate()) --end;
    return text.left(end) + QChar(0x2026);
}

QString fullTextToolTip(const QString& text) {
    if (text.isEmpty()) return text;
    // As rich text the tooltip wraps instead of growing one line wider than the screen.
    return QStringLiteral("<p>") + shortenedForDisplay(text, kToolTipLimit).toHtmlEscaped() + QStringLiteral("</p>");
}

}  // namespace pestrel
