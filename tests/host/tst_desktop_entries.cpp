// Desktop entries by application id: what an entry file gives (name in the user's language, icon), which file
// serves an id (exact, then by file name or StartupWMClass without regard to case, the user's folder first), and
// ids that must never become part of a path.

#include "host/wayland/common/desktop_entries.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace pestrel;

namespace {

void write(const QString& path, const QByteArray& contents) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

QByteArray entry(const char* name, const char* extra = "") {
    return QByteArray("[Desktop Entry]\nType=Application\nName=") + name + "\nIcon=" + name + "-icon\n" + extra;
}

}  // namespace

class TestDesktopEntries final : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void find_data();
    void find();
    void entryInstalledAfterAMissIsFound();
};

void TestDesktopEntries::parse_data() {
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("name");  // empty: no entry
    QTest::addColumn<QString>("icon");
    QTest::newRow("plain") << QByteArray("[Desktop Entry]\nName=Foot\nIcon=foot\n") << "en_US"
                           << "Foot"
                           << "foot";
    QTest::newRow("language and country first")
        << QByteArray("[Desktop Entry]\nName=Files\nName[de]=Dateien\nName[de_AT]=Dateien (AT)\n") << "de_AT.UTF-8"
        << "Dateien (AT)"
        << "";
    QTest::newRow("language alone") << QByteArray("[Desktop Entry]\nName[de]=Dateien\nName=Files\n") << "de_DE@euro"
                                    << "Dateien"
                                    << "";
    QTest::newRow("other language ignored") << QByteArray("[Desktop Entry]\nName=Files\nName[fr]=Fichiers\n") << "de_DE"
                                            << "Files"
                                            << "";
    QTest::newRow("escapes and spaces") << QByteArray(
                                               "[Desktop Entry]\r\nName = Tab\\tand\\sspace \r\nIcon=/opt/a b.png\n")
                                        << "C"
                                        << "Tab\tand space"
                                        << "/opt/a b.png";
    QTest::newRow("only the main group counts")
        << QByteArray("# note\n[Desktop Entry]\nIcon=main\n[Desktop Action new]\nName=New window\n") << "C"
        << ""
        << "";
    QTest::newRow("group before the main one ignored")
        << QByteArray("[Other]\nName=Wrong\n[Desktop Entry]\nName=Right\n") << "C"
        << "Right"
        << "";
    QTest::newRow("hidden entry is deleted") << QByteArray("[Desktop Entry]\nName=Gone\nHidden=true\n") << "C"
                                             << ""
                                             << "";
    QTest::newRow("blank name") << QByteArray("[Desktop Entry]\nName=   \n") << "C"
                                << ""
                                << "";
    QTest::newRow("not an entry at all") << QByteArray("\x00\xff\xfe garbage", 12) << "C"
                                         << ""
                                         << "";
}

void TestDesktopEntries::parse() {
    QFETCH(QByteArray, contents);
    QFETCH(QString, locale);
    QFETCH(QString, name);
    QFETCH(QString, icon);
    const auto entry = DesktopEntries::parse(contents, locale);
    QCOMPARE(entry.has_value(), !name.isEmpty());
    if (!entry) return;
    QCOMPARE(QString::fromStdString(entry->name), name);
    QCOMPARE(QString::fromStdString(entry->icon), icon);
}

void TestDesktopEntries::find_data() {
    QTest::addColumn<QString>("appId");
    QTest::addColumn<QString>("name");  // empty: nothing found
    QTest::newRow("exact file") << "org.example.Editor"
                                << "Editor";
    QTest::newRow("the user's folder first") << "org.example.Shadowed"
                                             << "Mine";
    QTest::newRow("file name in another case") << "ORG.EXAMPLE.EDITOR"
                                               << "Editor";
    QTest::newRow("entry in a sub folder") << "tools-viewer"
                                           << "Viewer";
    QTest::newRow("StartupWMClass") << "brow"
                                    << "Browser";
    QTest::newRow("nothing installed") << "org.example.Missing"
                                       << "";
    QTest::newRow("path up and out") << "../outside"
                                     << "";
    QTest::newRow("absolute path") << "/tmp/outside"
                                   << "";
    QTest::newRow("hidden name") << ".outside"
                                 << "";
    QTest::newRow("space in the id") << "org example"
                                     << "";
    QTest::newRow("empty id") << ""
                              << "";
    QTest::newRow("too long") << QString(300, QLatin1Char('a')) << "";
    QTest::newRow("oversized entry file is not read") << "org.example.Huge"
                                                      << "";
}

void TestDesktopEntries::find() {
    QFETCH(QString, appId);
    QFETCH(QString, name);
    QTemporaryDir root;
    const QString user = root.filePath(QStringLiteral("user"));
    const QString system = root.filePath(QStringLiteral("system"));
    write(system + "/applications/org.example.Editor.desktop", entry("Editor"));
    write(system + "/applications/org.example.Shadowed.desktop", entry("System"));
    write(user + "/applications/org.example.Shadowed.desktop", entry("Mine"));
    write(system + "/applications/tools/viewer.desktop", entry("Viewer"));
    write(system + "/applications/browser.desktop", entry("Browser", "StartupWMClass=Brow\n"));
    write(system + "/applications/org.example.Huge.desktop", entry("Huge") + QByteArray(300 * 1024, '#'));
    write(root.filePath(QStringLiteral("outside.desktop")), entry("Outside"));
    write(system + "/applications/.outside.desktop", entry("Outside"));

    DesktopEntries entries({user, system}, QStringLiteral("C"));
    for (int round = 0; round < 2; ++round) {  // the second answer comes from what was kept
        const auto found = entries.find(appId.toStdString());
        QCOMPARE(found.has_value(), !name.isEmpty());
        if (found) QCOMPARE(QString::fromStdString(found->name), name);
    }
}

void TestDesktopEntries::entryInstalledAfterAMissIsFound() {
    QTemporaryDir root;
    QDir(root.path()).mkpath(QStringLiteral("applications"));
    DesktopEntries entries({root.path()}, QStringLiteral("C"));
    QVERIFY(!entries.find("org.example.Late"));
    QThread::msleep(20);  // a folder time that differs from the one kept
    write(root.filePath(QStringLiteral("applications/late.desktop")),
          entry("Late", "StartupWMClass=org.example.Late\n"));
    // Noticed once the folders are looked at again, within seconds.
    QTRY_VERIFY_WITH_TIMEOUT(entries.find("org.example.Late"), 5000);
    const auto found = entries.find("org.example.Late");
    QCOMPARE(found->name, std::string("Late"));
}

QTEST_GUILESS_MAIN(TestDesktopEntries)
#include "tst_desktop_entries.moc"
