// The one cut of outside text to a byte limit that the backends and the store use: it keeps whole characters only,
// keeps the last one when the limit falls just after it, and never leaves half a surrogate pair in a QString.

#include "toolkit/core/text_cut.h"

#include <QtTest>

class TestTextCut final : public QObject {
    Q_OBJECT

private slots:
    void cutsBetweenCharacters_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("maxBytes");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("shorter than the limit") << QByteArray("abc") << 10 << QByteArray("abc");
        QTest::newRow("as long as the limit") << QByteArray("a\xc3\xa9") << 3 << QByteArray("a\xc3\xa9");
        QTest::newRow("ASCII") << QByteArray("abcdef") << 4 << QByteArray("abcd");
        QTest::newRow("inside a two-byte character") << QByteArray("ab\xc3\xa9") << 3 << QByteArray("ab");
        QTest::newRow("just after a two-byte character") << QByteArray("a\xc3\xa9z") << 3 << QByteArray("a\xc3\xa9");
        QTest::newRow("inside a four-byte character") << QByteArray("a\xf0\x9f\x98\x80z") << 4 << QByteArray("a");
        QTest::newRow("just after a four-byte character")
            << QByteArray("a\xf0\x9f\x98\x80z") << 5 << QByteArray("a\xf0\x9f\x98\x80");
        QTest::newRow("no room") << QByteArray("abc") << 0 << QByteArray();
        QTest::newRow("continuation bytes alone") << QByteArray("\x80\x80\x80") << 2 << QByteArray();
    }
    void cutsBetweenCharacters() {
        QFETCH(QByteArray, text);
        QFETCH(int, maxBytes);
        QFETCH(QByteArray, expected);
        const std::string cut = pestrel::cutUtf8(text.toStdString(), static_cast<std::size_t>(maxBytes));
        QCOMPARE(QByteArray::fromStdString(cut), expected);
    }

    // Text from a QString, with characters outside the Basic Multilingual Plane (two UTF-16 units, four UTF-8
    // bytes) between others, cut at every limit: what is left is a whole prefix of it, within the limit.
    void keepsSurrogatePairsWhole() {
        const QString text = QStringLiteral("a\U0001F600\u00e9\U0001D11E\u65e5b\U0001F600");
        const std::string utf8 = text.toStdString();
        for (std::size_t maxBytes = 0; maxBytes <= utf8.size(); ++maxBytes) {
            const QString cut = QString::fromStdString(pestrel::cutUtf8(utf8, maxBytes));
            QVERIFY(std::size_t(cut.toUtf8().size()) <= maxBytes);
            QVERIFY2(text.startsWith(cut), qPrintable(QString::number(maxBytes)));
            QVERIFY(cut.isEmpty() || !cut.back().isHighSurrogate());
            for (const QChar c : cut) QVERIFY(c != QChar::ReplacementCharacter);
            // Nothing more fits: the next character would cross the limit.
            if (cut.size() < text.size()) {
                const int next = text.at(cut.size()).isHighSurrogate() ? 2 : 1;
                QVERIFY(std::size_t(text.left(cut.size() + next).toUtf8().size()) > maxBytes);
            }
        }
    }
};

QTEST_APPLESS_MAIN(TestTextCut)
#include "tst_text_cut.moc"
