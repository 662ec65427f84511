// The built asset folder: every path the phrase library, the effect lists and the tick and alarm rules can
// produce names a file that decodes to a sound of fitting length; the display typefaces load under their names.

#include <QFontDatabase>
#include <QMediaPlayer>
#include <QtTest>

#include <set>

#include "audio/phrase_library.h"
#include "toolkit/playback/audio_playback.h"
#include "ui/fonts.h"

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
            for (std::string_view voice : kVoices) add(phraseAsset(mode, n, voice), 500, 10'000);
        }
        for (const std::string& effect : attentionEffects(mode)) add(effect, 300, 3'000);
    }
    add(std::string(kReturnDingAsset), 300, 3'000);
    add(_tickAssetPath(std::nullopt), 400, 3'000);
    for (const SoundChoice& tick : kTickSounds) add(_tickAssetPath(std::string(tick.name)), 400, 3'000);
    add(_alarmAssetPath(std::nullopt), 2'000, 4'000);
    for (const SoundChoice& alarm : kAlarmSounds) add(_alarmAssetPath(std::string(alarm.name)), 2'000, 4'000);
    return all;
}

}  // namespace

class TestAudioAssets : public QObject {
    Q_OBJECT
private slots:
    void everyAssetDecodes();
    void displayFontsLoad();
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

void TestAudioAssets::displayFontsLoad() {
    const QStringList loaded = registerAppFonts();
    for (const char* family : kDisplayFontFamilies) {
        QVERIFY2(loaded.contains(family), qPrintable(loaded.join(", ")));
        QVERIFY(QFontDatabase::families().contains(family));
        // The countdown is drawn at weight 700, so each family brings a bold face.
        QVERIFY2(QFontDatabase::styles(family).contains("Bold"), qPrintable(QFontDatabase::styles(family).join(", ")));
    }
    // A folder without fonts registers nothing and does not fail.
    QVERIFY(registerAppFonts(QDir::tempPath() + "/no-such-font-dir").isEmpty());
}

QTEST_MAIN(TestAudioAssets)
#include "tst_audio_assets.moc"
