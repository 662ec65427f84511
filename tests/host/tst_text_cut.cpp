// The one cut of window-system text to a byte limit that every backend uses: it keeps whole characters only, and
// keeps the last one when the limit falls just after it.

#include "host/text_cut.h"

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
};

QTEST_APPLESS_MAIN(TestTextCut)
#include "tst_text_cut.moc"
