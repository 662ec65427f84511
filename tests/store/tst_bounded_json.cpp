#include <QTest>
#include <nlohmann/json.hpp>
#include <string>

#include "store/bounded_json.h"
#include "store/history_file.h"

using namespace pestrel;

namespace {

std::string nested(std::size_t depth, const std::string& open = "[", const std::string& close = "]") {
    std::string text;
    text.reserve(depth * (open.size() + close.size()) + 1);
    for (std::size_t i = 0; i < depth; ++i) text += open;
    text += "1";
    for (std::size_t i = 0; i < depth; ++i) text += close;
    return text;
}

}  // namespace

class TestBoundedJson : public QObject {
    Q_OBJECT
private slots:
    void depth_data();
    void depth();
    void deepHistoryIsDamage();
};

void TestBoundedJson::depth_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("parses");
    QTest::newRow("at the limit") << QByteArray::fromStdString(nested(kMaxJsonDepth)) << true;
    QTest::newRow("one level over") << QByteArray::fromStdString(nested(kMaxJsonDepth + 1)) << false;
    QTest::newRow("objects 300000 deep") << QByteArray::fromStdString(nested(300'000, "{\"a\":", "}")) << false;
    QTest::newRow("unclosed, deep") << QByteArray(200'000, '[') << false;
    QTest::newRow("brackets inside strings")
        << QByteArray::fromStdString("[\"" + std::string(500, '[') + "\"]") << true;
    QTest::newRow("escaped quote keeps the string open")
        << QByteArray::fromStdString("{\"k\":\"\\\"" + std::string(100, '{') + "\"}") << true;
    QTest::newRow("closers first do not buy depth")
        << QByteArray::fromStdString(std::string(100, ']') + nested(kMaxJsonDepth + 1)) << false;
    QTest::newRow("not JSON") << QByteArray("{\"a\":") << false;
    QTest::newRow("NUL after a value") << QByteArray("{\"a\":1}\0garbage", 15) << false;
}

void TestBoundedJson::depth() {
    QFETCH(QByteArray, text);
    QFETCH(bool, parses);
    const Json value = parseBoundedJson(std::string_view(text.constData(), std::size_t(text.size())));
    QCOMPARE(!value.is_discarded(), parses);
    if (parses) {
        const Json copy = value;  // copying recurses per level: what was accepted can be copied
        QVERIFY(copy == value);
    }
}

void TestBoundedJson::deepHistoryIsDamage() {
    // A record nested too deep is not read as a record that happens to be unreadable, which a write would carry
    // over: the whole file counts as damaged and is kept aside.
    const std::string record =
        R"({"id":"1","name":"N","label":"","scorePercent":5,"focusWindows":1,"totalFocusDuration":1,)"
        R"("completedAt":"2025-03-04T09:15:02.120"})";
    QVERIFY(parseHistory("[" + record + "," + nested(kMaxJsonDepth) + "]"));
    QVERIFY(!parseHistory("[" + record + "," + nested(kMaxJsonDepth + 1) + "]"));
    QVERIFY(!parseHistory("[" + nested(300'000, "{\"a\":", "}") + "]"));
    // An element that reads as 5 only because the parser stops at a NUL: the file is not JSON, not [5].
    QVERIFY(!parseHistory(std::string_view("[5\0\0{\"id\":\"1\"}]", 15)));
}

QTEST_GUILESS_MAIN(TestBoundedJson)
#include "tst_bounded_json.moc"
