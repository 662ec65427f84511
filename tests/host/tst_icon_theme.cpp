// Icons from themes: which file serves a name at a size (an exact size, then scalable, then larger, then
// smaller), the user's theme before what it inherits and before hicolor, the pixmaps folder last, absolute paths,
// names that try to be paths; and the image read from it.

#include "host/wayland/common/icon_theme.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

using namespace pestrel;

namespace {

void writeFile(const QString& path, const QByteArray& contents) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

void writePng(const QString& path, int size) {
    QDir().mkpath(QFileInfo(path).path());
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::darkCyan);
    QVERIFY(image.save(path, "PNG"));
}

const QByteArray kSvg =
    "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'>"
    "<rect width='16' height='16' fill='teal'/></svg>";

}  // namespace

class TestIconTheme final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void find_data();
    void find();
    void loadScalesDownAndDrawsVectors();

private:
    QTemporaryDir root_;
    QString icons_;
    QString pixmaps_;
};

void TestIconTheme::initTestCase() {
    icons_ = root_.filePath(QStringLiteral("icons"));
    pixmaps_ = root_.filePath(QStringLiteral("pixmaps"));
    writeFile(icons_ + "/Mine/index.theme",
              "[Icon Theme]\nName=Mine\nInherits=Parent\nDirectories=32x32/apps\n\n"
              "[32x32/apps]\nSize=32\nType=Fixed\n");
    writeFile(icons_ + "/Parent/index.theme",
              "[Icon Theme]\nName=Parent\nDirectories=48x48/apps\n\n[48x48/apps]\nSize=48\nType=Fixed\n");
    writeFile(icons_ + "/hicolor/index.theme",
              "[Icon Theme]\nName=Hicolor\nDirectories=16x16/apps,48x48/apps,256x256/apps,scalable/apps\n\n"
              "[16x16/apps]\nSize=16\nType=Threshold\n\n[48x48/apps]\nSize=48\nType=Threshold\n\n"
              "[256x256/apps]\nSize=256\nType=Threshold\n\n"
              "[scalable/apps]\nSize=128\nType=Scalable\nMinSize=8\nMaxSize=512\n");
    writePng(icons_ + "/Mine/32x32/apps/editor.png", 32);
    writePng(icons_ + "/Parent/48x48/apps/editor.png", 48);
    writePng(icons_ + "/Parent/48x48/apps/viewer.png", 48);
    writePng(icons_ + "/hicolor/16x16/apps/player.png", 16);
    writePng(icons_ + "/hicolor/48x48/apps/player.png", 48);
    writePng(icons_ + "/hicolor/256x256/apps/player.png", 256);
    writePng(icons_ + "/hicolor/16x16/apps/tiny.png", 16);
    writeFile(icons_ + "/hicolor/scalable/apps/drawn.svg", kSvg);
    writePng(icons_ + "/hicolor/48x48/apps/drawn.png", 48);
    writePng(pixmaps_ + "/legacy.png", 40);
    writePng(root_.filePath(QStringLiteral("elsewhere/own.png")), 20);
}

void TestIconTheme::find_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("file");  // relative to the temporary folder; empty: nothing
    const bool svg = QImageReader::supportedImageFormats().contains("svg");
    QTest::newRow("the user's theme first") << "editor" << 48 << "icons/Mine/32x32/apps/editor.png";
    QTest::newRow("inherited theme") << "viewer" << 48 << "icons/Parent/48x48/apps/viewer.png";
    QTest::newRow("hicolor, the fitting size") << "player" << 48 << "icons/hicolor/48x48/apps/player.png";
    QTest::newRow("hicolor, larger before smaller") << "player" << 128 << "icons/hicolor/256x256/apps/player.png";
    QTest::newRow("only a smaller one") << "tiny" << 128 << "icons/hicolor/16x16/apps/tiny.png";
    QTest::newRow("scalable fits any size")
        << "drawn" << 128 << (svg ? "icons/hicolor/scalable/apps/drawn.svg" : "icons/hicolor/48x48/apps/drawn.png");
    QTest::newRow("name with its extension") << "player.png" << 48 << "icons/hicolor/48x48/apps/player.png";
    QTest::newRow("pixmaps folder last") << "legacy" << 48 << "pixmaps/legacy.png";
    QTest::newRow("absolute path") << root_.filePath(QStringLiteral("elsewhere/own.png")) << 48 << "elsewhere/own.png";
    QTest::newRow("absolute path to nothing") << root_.filePath(QStringLiteral("elsewhere/none.png")) << 48 << "";
    QTest::newRow("relative path") << "../elsewhere/own" << 48 << "";
    QTest::newRow("not installed") << "missing" << 48 << "";
    QTest::newRow("empty name") << "" << 48 << "";
}

void TestIconTheme::find() {
    QFETCH(QString, name);
    QFETCH(int, size);
    QFETCH(QString, file);
    IconTheme theme(QStringLiteral("Mine"), {icons_}, {pixmaps_});
    const auto found = theme.find(name.toStdString(), size);
    QCOMPARE(found.has_value(), !file.isEmpty());
    if (found) QCOMPARE(QDir::cleanPath(*found), QDir::cleanPath(root_.filePath(file)));
}

void TestIconTheme::loadScalesDownAndDrawsVectors() {
    IconTheme theme({}, {icons_}, {pixmaps_});
    const auto big = theme.load("player", 128);
    QVERIFY(big);
    QCOMPARE(big->size(), QSize(128, 128));  // the 256 one, scaled down
    const auto small = theme.load("tiny", 128);
    QVERIFY(small);
    QCOMPARE(small->size(), QSize(16, 16));  // never enlarged
    if (QImageReader::supportedImageFormats().contains("svg")) {
        const auto drawn = theme.load("drawn", 96);
        QVERIFY(drawn);
        QCOMPARE(drawn->size(), QSize(96, 96));
    }
    QVERIFY(!theme.load("missing", 128));
    writeFile(root_.filePath(QStringLiteral("broken.png")), "not a picture");
    QVERIFY(!theme.load(root_.filePath(QStringLiteral("broken.png")).toStdString(), 64));
}

QTEST_GUILESS_MAIN(TestIconTheme)
#include "tst_icon_theme.moc"
