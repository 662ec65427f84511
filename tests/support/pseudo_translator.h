#pragma once

// Stand-ins for languages the layouts have not met yet: a translator that makes every text about 40 % longer, with
// accents and brackets ("Start focus" becomes "[Śţàŕţ ƒöçûš ~~~~]"), so that a cut or a text that bypasses
// translation shows at once; and right-to-left layout, as Arabic and Hebrew have it.

#include <QCoreApplication>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTranslator>

#include <cmath>

namespace pestrel::test {

class PseudoTranslator final : public QTranslator {
public:
    using QTranslator::QTranslator;

    bool isEmpty() const override { return false; }

    QString translate(const char* context, const char* sourceText, const char* disambiguation, int n) const override {
        Q_UNUSED(context);
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        return pseudo(QString::fromUtf8(sourceText));
    }

    // The pseudo-translation of `text`. Arguments (%1, %n, %L1), line breaks and date formats stay as they are.
    static QString pseudo(const QString& text) {
        static const QRegularExpression dateFormat(QStringLiteral("^[dMyHhmsAap ,.:/-]+$"));
        if (text.isEmpty() || dateFormat.match(text).hasMatch()) return text;
        QString out = QStringLiteral("[");
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c == u'%' && i + 1 < text.size()) {
                // Keep the argument whole: %1, %n, %L1.
                out += c;
                qsizetype j = i + 1;
                if (text[j] == u'L') out += text[j++];
                while (j < text.size() && (text[j].isDigit() || text[j] == u'n')) out += text[j++];
                i = j - 1;
                continue;
            }
            out += accented(c);
        }
        const int extra = std::max(1, int(std::ceil(text.size() * 1.4)) - int(text.size()) - 3);
        out += u' ' + QString(extra, u'~') + u']';
        return out;
    }

private:
    static QChar accented(QChar c) {
        static const QString plain = QStringLiteral("aceinorstuyzACEINORSTUYZfl");
        static const QString marked = QStringLiteral("àçéîñöŕšţûýžÀÇÉÎÑÖŔŠŢÛÝŽƒļ");
        const qsizetype at = plain.indexOf(c);
        return at < 0 ? c : marked[at];
    }
};

// How a test lays the screens out: English as written, the pseudo-locale, or right to left.
enum class Language { english, pseudo, rightToLeft };

// Installs `language` for the life of the object: the pseudo translator and, for right to left, the layout
// direction (with the pseudo texts too, so that both stresses meet).
class LanguageScope {
public:
    explicit LanguageScope(Language language) {
        if (language != Language::english) QCoreApplication::installTranslator(&translator_);
        if (language == Language::rightToLeft) QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    }
    ~LanguageScope() {
        QCoreApplication::removeTranslator(&translator_);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }
    LanguageScope(const LanguageScope&) = delete;
    LanguageScope& operator=(const LanguageScope&) = delete;

private:
    PseudoTranslator translator_;
};

}  // namespace pestrel::test
