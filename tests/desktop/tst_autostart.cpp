// Start at log-in: the XDG autostart entry is written, read back and removed, and starts the program it names
// however odd its path.
#include <QTemporaryDir>
#include <QtTest>

#include "desktop/autostart.h"

using namespace pestrel;

// Each slot runs against a fresh configuration folder, so no entry carries over between tests.
class TestAutostart : public QObject {
    Q_OBJECT
private slots:
    void init();
    void writtenReadAndRemoved();
    void hiddenEntryIsOff();
    void execLineQuoting_data();
    void execLineQuoting();
    void unwritableFolderFailsWithoutAnEntry();

private:
    // init() replaces this before every slot, which deletes the previous folder with the old
    // pointer.
    std::unique_ptr<QTemporaryDir> config_;
};

void TestAutostart::init() {
    config_ = std::make_unique<QTemporaryDir>();
    // The entry is placed under XDG_CONFIG_HOME, so pointing it at the temporary folder keeps the
    // user's real autostart folder untouched.
    qputenv("XDG_CONFIG_HOME", config_->path().toUtf8());
}

void TestAutostart::writtenReadAndRemoved() {
    QCOMPARE(autostartEntryPath(), config_->path() + "/autostart/io.pestrel.Pestrel.desktop");
    QVERIFY(!autostartEnabled());
    QVERIFY(setAutostart(true, "/opt/pestrel/bin/Pestrel"));
    QVERIFY(autostartEnabled());
    QFile entry(autostartEntryPath());
    QVERIFY(entry.open(QIODevice::ReadOnly));
    const QByteArray text = entry.readAll();
    QVERIFY(text.startsWith("[Desktop Entry]\n"));
    // The program path is written quoted on the Exec line.
    QVERIFY(text.contains("\nExec=\"/opt/pestrel/bin/Pestrel\"\n"));
    QVERIFY(setAutostart(false, {}));
    QVERIFY(!autostartEnabled());
    QVERIFY(!QFile::exists(autostartEntryPath()));
    // Switching off what is off is no failure.
    QVERIFY(setAutostart(false, {}));
}

void TestAutostart::hiddenEntryIsOff() {
    QVERIFY(setAutostart(true, "/usr/bin/Pestrel"));
    QFile entry(autostartEntryPath());
    QVERIFY(entry.open(QIODevice::Append));
    entry.write("Hidden=true\n");
    entry.close();
    QVERIFY(!autostartEnabled());
}

void TestAutostart::execLineQuoting_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("exec");
    QTest::newRow("plain") << "/usr/bin/Pestrel"
                           << R"("/usr/bin/Pestrel")";
    QTest::newRow("space") << "/home/a b/Pestrel"
                           << R"("/home/a b/Pestrel")";
    QTest::newRow("dollar and backtick") << "/x/$HOME`id`/P"
                                         << R"("/x/\\$HOME\\`id\\`/P")";
    // A backslash is escaped once for the quoted argument and doubled again for the string, giving
    // four.
    QTest::newRow("quote and backslash") << R"(/x/"q"\/P)"
                                         << R"("/x/\\"q\\"\\\\/P")";
    // % is doubled so that %f is not taken as a field code.
    QTest::newRow("field code") << "/x/%f/P"
                                << R"("/x/%%f/P")";
    // The expected value is a raw string, so line breaks and the tab must appear as two-character
    // escapes. Otherwise the path could add a Hidden key or a new group to the entry.
    QTest::newRow("line breaks and tab") << "/x/a\nHidden=true\r\n[Desktop Action x]\tb/P"
                                         << R"("/x/a\nHidden=true\r\n[Desktop Action x]\tb/P")";
}

void TestAutostart::execLineQuoting() {
    QFETCH(QString, program);
    QFETCH(QString, exec);
    QCOMPARE(desktopExecQuoted(program), exec);
    // Written out, the entry keeps its own keys, one Exec line among them.
    QVERIFY(setAutostart(true, program));
    QFile file(autostartEntryPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // Exactly one line matches the expected Exec value, so no escaped break in the path opened a
    // new line.
    QCOMPARE(lines.count("Exec=" + exec.toUtf8()), 1);
    QCOMPARE(lines.size(), 9);  // the group and seven keys, then the final line break
    QVERIFY(autostartEnabled());
}

void TestAutostart::unwritableFolderFailsWithoutAnEntry() {
    // A file where the autostart folder should be.
    QFile blocker(config_->path() + "/autostart");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QString error;
    // The failure shows both as false and as a non-empty message.
    QVERIFY(!setAutostart(true, "/usr/bin/Pestrel", &error));
    QVERIFY(!error.isEmpty());
    // A failed write leaves no entry behind that would read as on.
    QVERIFY(!autostartEnabled());
}

QTEST_GUILESS_MAIN(TestAutostart)
#include "tst_autostart.moc"
