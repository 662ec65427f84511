// The built asset folder: every path the phrase library, the effect lists and the tick and alarm rules can
// produce names a file that decodes to a sound of fitting length and peaks near full scale without clipping; the
// display typefaces resolve to the shipped font files, by their own names and by the screens' aliases.

#include <QCryptographicHash>
#include <QFontDatabase>
#include <QMediaPlayer>
#include <QProcess>
#include <QRawFont>
#include <QTemporaryDir>
#include <QtConcurrent>
#include <QtTest>

#include <map>
#include <set>

#include "audio/phrase_library.h"
#include "toolkit/playback/audio_playback.h"
#include "ui/style/fonts.h"

using namespace pestrel;

namespace {

struct Expectation {
    std::string path;
    qint64 minMs;
    qint64 maxMs;
};

// Every asset path the app can ask for, with the length its kind allows (MP3 frames may add a few tens of ms).
std::vector<Expectation> everyAsset() {
    std::vector<Expectation> all;
    std::set<std::string> seen;
    auto add = [&](const std::string& path, qint64 minMs, qint64 maxMs) {
        if (seen.insert(path).second) all.push_back({path, minMs, maxMs});
    };
    for (FeedbackMode mode : kFeedbackModes) {
        for (int n = 1; n <= kPhrasesPerMode; ++n) {
            for (std::string_view voice : kVoices) add(phraseAsset(mode, n, voice), 500, 8'000);
        }
        for (const std::string& effect : attentionEffects(mode)) add(effect, 300, 3'000);
    }
    add(std::string(kReturnDingAsset), 300, 3'000);
    add(tickAssetPath(std::nullopt), 400, 3'000);
    for (const SoundChoice& tick : kTickSounds) add(tickAssetPath(std::string(tick.name)), 400, 3'000);
    add(alarmAssetPath(std::nullopt), 2'000, 4'000);
    for (const SoundChoice& alarm : kAlarmSounds) add(alarmAssetPath(std::string(alarm.name)), 2'000, 4'000);
    return all;
}

}  // namespace

class TestAudioAssets : public QObject {
    Q_OBJECT
private slots:
    void everyAssetDecodes();
    void everyAssetPeaksNearFullScale();
    void generationIsRepeatable();
    void displayFontsResolveToTheShippedFiles();
};

void TestAudioAssets::everyAssetDecodes() {
    const std::vector<Expectation> assets = everyAsset();
    QCOMPARE(assets.size(), std::size_t{720 + 13 + 12 + 12 + 3 + 3});
    AudioPlayback playback;
    QMediaPlayer probe;
    QStringList problems;
    for (const Expectation& asset : assets) {
        const QString file = playback.resolve(QString::fromStdString(asset.path));
        if (!QFileInfo(file).isFile()) {
            problems << QStringLiteral("missing %1").arg(file);
            continue;
        }
        probe.setSource(QUrl::fromLocalFile(file));
        QTRY_VERIFY_WITH_TIMEOUT(
            probe.mediaStatus() == QMediaPlayer::LoadedMedia || probe.mediaStatus() == QMediaPlayer::InvalidMedia,
            10'000);
        const qint64 ms = probe.duration();
        if (probe.mediaStatus() == QMediaPlayer::InvalidMedia || ms < asset.minMs || ms > asset.maxMs + 100) {
            problems
                << QStringLiteral("%1: %2 ms, expected %3..%4").arg(file).arg(ms).arg(asset.minMs).arg(asset.maxMs);
        }
        probe.setSource(QUrl());
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
}

// Sounds are normalised to -1 dBFS; the generator backs off where encoding pushed the peak to full scale.
void TestAudioAssets::everyAssetPeaksNearFullScale() {
    const std::vector<Expectation> assets = everyAsset();
    const AudioPlayback playback;
    QStringList problems;
    QMutex lock;
    QtConcurrent::blockingMap(assets, [&](const Expectation& asset) {
        const QString file = playback.resolve(QString::fromStdString(asset.path));
        QProcess sox;
        sox.start(QStringLiteral("sox"), {file, QStringLiteral("-n"), QStringLiteral("stats")});
        sox.waitForFinished(30'000);
        static const QRegularExpression peak(QStringLiteral("Pk lev dB\\s+(-?[0-9.]+)"));
        const QRegularExpressionMatch m = peak.match(QString::fromUtf8(sox.readAllStandardError()));
        const double db = m.hasMatch() ? m.captured(1).toDouble() : -1000;
        if (!m.hasMatch() || db < -3.5 || db > -0.1) {
            const QMutexLocker locker(&lock);
            problems << QStringLiteral("%1: peak %2 dBFS, expected -3.5..-0.1").arg(file).arg(db);
        }
    });
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
}

// The generator makes the same bytes from the same packages every time (noise and dither are seeded, the Ogg
// stream's serial number is fixed), so a new machine tests the very sounds every other machine tested. A few
// recipes built on noise are made again here and compared byte for byte with the build's own set, which was
// made by another run at another time.
void TestAudioAssets::generationIsRepeatable() {
    const QStringList picks = {"audio/tick/clocktick.mp3", "audio/tick/metronome.ogg", "audio/sfx/taunt_glassbreak.mp3",
                               "audio/sfx/encourage_applause.mp3"};
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile recipes(dir.filePath(QStringLiteral("recipes.sh")));
    QVERIFY(recipes.open(QIODevice::WriteOnly));
    // The real recipes, with only the picked outputs declared.
    recipes.write("source '" PESTREL_ASSET_SOURCE_DIR "/sounds/recipes.sh'\n");
    for (const QString& pick : picks) recipes.write(("#> " + pick + "\n").toUtf8());
    recipes.close();

    QProcess generator;
    generator.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    generator.start(QStringLiteral("bash"), {QStringLiteral(PESTREL_ASSET_SOURCE_DIR "/generate-audio.sh"),
                                             QStringLiteral("sounds"), recipes.fileName(), dir.filePath("out")});
    QVERIFY(generator.waitForFinished(120'000));
    QCOMPARE(generator.exitCode(), 0);

    const AudioPlayback playback;
    const auto sha256 = [](const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex()
                                           : QByteArray("unreadable");
    };
    for (const QString& pick : picks) {
        const QString again = dir.filePath(QStringLiteral("out/") + pick.section('/', 1));
        QVERIFY2(sha256(again) == sha256(playback.resolve(pick)), qPrintable(pick + " came out different"));
    }
}

void TestAudioAssets::displayFontsResolveToTheShippedFiles() {
    const QStringList loaded = registerAppFonts();
    // The shipped faces, by family and weight, told apart by their "head" tables (which hold the font's own
    // revision, dates and checksum).
    const QDir dir(QDir(assetDirectory()).filePath(QStringLiteral("fonts")));
    std::map<std::pair<QString, int>, QByteArray> shipped;
    for (const QString& file : dir.entryList({"*.ttf", "*.otf", "*.woff", "*.woff2"}, QDir::Files)) {
        const QRawFont raw(dir.filePath(file), 12);
        QVERIFY2(raw.isValid(), qPrintable(file));
        shipped[{raw.familyName(), raw.weight()}] = raw.fontTable("head");
    }
    for (const DisplayFont& font : kDisplayFonts) {
        QVERIFY2(loaded.contains(QLatin1String(font.family)), qPrintable(loaded.join(", ")));
        QCOMPARE(displayFontFamily(QLatin1String(font.alias)), QLatin1String(font.family));
        // The countdown is drawn at weight 700, labels at 400: each resolves to its own shipped face, whether
        // asked for by the declared family or by the alias.
        for (const QString& name : {QString::fromLatin1(font.family), QString::fromLatin1(font.alias)}) {
            for (const int weight : {int(QFont::Normal), int(QFont::Bold)}) {
                QFont asked(name);
                asked.setWeight(QFont::Weight(weight));
                const QRawFont resolved = QRawFont::fromFont(asked);
                const QString what = QStringLiteral("%1 at %2").arg(name).arg(weight);
                // (A family found through an alias may come back in lower case.)
                QVERIFY2(resolved.familyName().compare(QLatin1String(font.family), Qt::CaseInsensitive) == 0,
                         qPrintable(what + " resolved to " + resolved.familyName()));
                const auto face = shipped.find({QLatin1String(font.family), weight});
                QVERIFY2(face != shipped.end(), qPrintable(what + " is not shipped"));
                QVERIFY2(resolved.fontTable("head") == face->second, qPrintable(what + " is not the shipped face"));
            }
        }
    }
    // A folder without fonts registers nothing and does not fail.
    QVERIFY(registerAppFonts(QDir::tempPath() + "/no-such-font-dir").isEmpty());
}

QTEST_MAIN(TestAudioAssets)
#include "tst_audio_assets.moc"
