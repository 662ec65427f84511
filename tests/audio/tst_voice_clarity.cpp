// The spoken phrases as a listener hears them: a speech recognizer (pocketsphinx with its general US English
// model) transcribes the built phrase files, and each voice's word error rate against the phrase text stays within
// that voice's goal. The figures are printed per voice and mode.
//
// By default a fixed sample of phrase numbers is checked, so that the suite keeps its time; set
// PESTREL_CLARITY_PHRASES=all to transcribe every phrase file (about fifteen minutes of CPU), or to a comma-separated
// list of phrase numbers.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtConcurrent>
#include <QtTest>

#include <map>

#include "audio/phrase_library.h"
#include "toolkit/playback/audio_playback.h"

using namespace pestrel;

namespace {

// Highest word error rate, in percent, that each voice may reach over the phrases checked.
struct VoiceGoal {
    std::string_view voice;
    // Percent, compared with the pooled rate over every phrase checked for that voice.
    double maxWer;
};
// Goals are matched to tallies by name; a name absent from kVoices finds no tally, so its rate
// reads as 100% (see Tally::wer) and it fails.
constexpr VoiceGoal kGoals[] = {{"alloy", 20}, {"ash", 38}, {"coral", 32}, {"fable", 22}, {"onyx", 30}, {"nova", 35}};
// ...and the mean over the six voices.
constexpr double kMeanGoal = 30;

// Phrase numbers checked when no others are asked for: five per mode, spread over the list.
constexpr int kSample[] = {3, 9, 15, 21, 27};

QString q(std::string_view text) {
    // Built from the data and the size, since a string_view need not end in a null.
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QList<int> phraseNumbers() {
    // "all" checks 1 to kPhrasesPerMode; otherwise a list such as "3, 12" gives 3 and 12, and any
    // part that is not a number becomes 0.
    const QString asked = qEnvironmentVariable("PESTREL_CLARITY_PHRASES");
    QList<int> numbers;
    if (asked == QLatin1String("all")) {
        for (int n = 1; n <= kPhrasesPerMode; ++n) numbers << n;
    } else if (!asked.isEmpty()) {
        for (const QString& part : asked.split(',', Qt::SkipEmptyParts)) numbers << part.trimmed().toInt();
    } else {
        numbers = QList<int>(std::begin(kSample), std::end(kSample));
    }
    return numbers;
}

// Lower case words; punctuation and case do not count, an apostrophe inside a word does.
QStringList words(QString text) {
    // Curly apostrophes become straight ones first, so "You’ve" and "You've" give the same word.
    text = text.toLower().replace(QChar(0x2019), QLatin1Char('\''));
    // Each run of other characters becomes a single space, so "front! Back" becomes "front back".
    text.replace(QRegularExpression(QStringLiteral("[^a-z0-9']+")), QStringLiteral(" "));
    QStringList out;
    // Apostrophes at the ends of a word are stripped, so 'now' becomes now, and a token made only
    // of apostrophes is dropped.
    for (QString word : text.split(' ', Qt::SkipEmptyParts)) {
        while (word.startsWith('\'')) word.remove(0, 1);
        while (word.endsWith('\'')) word.chop(1);
        if (!word.isEmpty()) out << word;
    }
    return out;
}

// Substitutions, insertions and deletions that turn `heard` into `said`.
int wordErrors(const QStringList& said, const QStringList& heard) {
    // Word-level edit distance kept in one rolling row: before row i is updated, row[j] is the
    // distance between the first i-1 said words and the first j heard words.
    std::vector<int> row(static_cast<std::size_t>(heard.size()) + 1);
    for (std::size_t j = 0; j < row.size(); ++j) row[j] = static_cast<int>(j);
    for (qsizetype i = 1; i <= said.size(); ++i) {
        // diagonal carries the previous row's value at j-1, and it is read before row[at] is
        // overwritten.
        int diagonal = row[0];
        row[0] = static_cast<int>(i);
        for (qsizetype j = 1; j <= heard.size(); ++j) {
            const auto at = static_cast<std::size_t>(j);
            const int substitute = diagonal + (said[i - 1] == heard[j - 1] ? 0 : 1);
            diagonal = row[at];
            // row[at]+1 drops a said word, row[at-1]+1 counts an extra heard word, and substitute
            // pairs the two; "get back to work now" against "got back work now please" costs one
            // of each, which is 3.
            row[at] = std::min({row[at] + 1, row[at - 1] + 1, substitute});
        }
    }
    // With nothing heard the row has one cell and ends at said.size(); with nothing said the
    // result is heard.size().
    return row.back();
}

// The numbered lines "NN. text" of a phrase file.
std::map<int, QString> phraseTexts(FeedbackMode mode) {
    // PESTREL_PHRASE_DIR is a string literal joined at compile time, and the file is named after
    // the mode's text, as in taunt.txt.
    QFile file(QStringLiteral(PESTREL_PHRASE_DIR "/%1.txt").arg(q(feedbackModeName(mode))));
    std::map<int, QString> texts;
    // A file that cannot be read gives an empty map, which the size check in
    // everyVoiceIsUnderstood then reports.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return texts;
    static const QRegularExpression line(QStringLiteral("^(\\d+)\\.\\s+(.+)$"));
    for (const QString& text : QString::fromUtf8(file.readAll()).split('\n')) {
        const QRegularExpressionMatch m = line.match(text.trimmed());
        // Lines are trimmed first; lines without the "NN. " form are skipped, and a repeated
        // number keeps its later text.
        if (m.hasMatch()) texts[m.captured(1).toInt()] = m.captured(2);
    }
    return texts;
}

struct Tally {
    int errors = 0;
    int words = 0;
    // If no words were tallied the rate reads as 100%, so a voice with nothing tallied counts as
    // failing rather than passing at 0.
    double wer() const { return words == 0 ? 100.0 : 100.0 * errors / words; }
};

// Runs a program to its end; the problem as text, or empty when it exited 0.
QString run(const QString& program, const QStringList& arguments, int timeoutMs) {
    QProcess process;
    // Merging stderr into stdout puts the tool's error text into the returned message, of which
    // only the last 2000 characters are kept.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // A timeout returns before the exit checks; a crash or a nonzero exit code returns the command
    // line together with its output.
    if (!process.waitForFinished(timeoutMs)) return QStringLiteral("%1 did not finish").arg(program);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("%1 %2: %3").arg(program, arguments.join(' '), process.readAll().right(2000));
    return {};
}

}  // namespace

class TestVoiceClarity : public QObject {
    Q_OBJECT
private slots:
    void wordErrorRate_data();
    void wordErrorRate();
    void everyVoiceIsUnderstood();
};

void TestVoiceClarity::wordErrorRate_data() {
    QTest::addColumn<QString>("said");
    QTest::addColumn<QString>("heard");
    QTest::addColumn<int>("errors");
    QTest::newRow("case and punctuation ignored") << "Eyes front! Back to your task, now!"
                                                  << "eyes front back to your task now" << 0;
    QTest::newRow("apostrophes kept inside words") << "You've got this."
                                                   << "you got this" << 1;
    QTest::newRow("one of each kind") << "get back to work now"
                                      << "got back work now please" << 3;
    QTest::newRow("nothing heard") << "back to work"
                                   << "" << 3;
}

void TestVoiceClarity::wordErrorRate() {
    QFETCH(QString, said);
    QFETCH(QString, heard);
    QFETCH(int, errors);
    QCOMPARE(wordErrors(words(said), words(heard)), errors);
}

void TestVoiceClarity::everyVoiceIsUnderstood() {
    const QList<int> numbers = phraseNumbers();
    QVERIFY(!numbers.isEmpty());
    // Goals and voices must match in number, since the table and the mean walk kGoals.
    QCOMPARE(std::size(kGoals), kVoices.size());
    std::map<FeedbackMode, std::map<int, QString>> texts;
    for (FeedbackMode mode : kFeedbackModes) {
        texts[mode] = phraseTexts(mode);
        // Each mode's file must hold exactly kPhrasesPerMode numbered lines, so that every phrase
        // checked has a text to score against.
        QCOMPARE(texts[mode].size(), std::size_t(kPhrasesPerMode));
    }

    // Every phrase file to check, converted to what the recognizer takes: 16 kHz mono 16-bit.
    QTemporaryDir work;
    QVERIFY(work.isValid());
    struct Utterance {
        QString voice;
        FeedbackMode mode;
        int number;
        QString id;
    };
    std::vector<Utterance> utterances;
    for (std::string_view voice : kVoices) {
        for (FeedbackMode mode : kFeedbackModes) {
            for (int n : numbers) {
                // Ids such as taunt_03 are padded to two digits and are unique within a voice; the
                // same ids repeat across voices, so each voice gets its own directory.
                const QString id =
                    QStringLiteral("%1_%2").arg(q(feedbackModeName(mode))).arg(n, 2, 10, QLatin1Char('0'));
                utterances.push_back({q(voice), mode, n, id});
            }
        }
        // The directories exist before the parallel conversions write into them.
        QVERIFY(QDir(work.path()).mkpath(q(voice)));
    }
    const AudioPlayback playback;
    QStringList problems;
    QMutex problemsLock;
    // Conversions run in parallel over the utterances, and only the shared problems list is
    // locked; sox reads from the path that playback.resolve returns for the phrase asset.
    QtConcurrent::blockingMap(utterances, [&](const Utterance& u) {
        const QString mp3 =
            playback.resolve(QString::fromStdString(phraseAsset(u.mode, u.number, u.voice.toStdString())));
        const QString wav = work.filePath(u.voice + '/' + u.id + ".wav");
        const QString problem = run(QStringLiteral("sox"), {mp3, "-r", "16000", "-c", "1", "-b", "16", wav}, 30'000);
        if (!problem.isEmpty()) {
            const QMutexLocker locker(&problemsLock);
            problems << problem;
        }
    });
    // Recognition starts only if every conversion succeeded, and otherwise all failures are
    // listed.
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));

    // One recognizer run per voice, so its model loads once per voice.
    const QString model = QStringLiteral(PESTREL_RECOGNIZER_MODEL);
    QList<QString> voices;
    for (std::string_view voice : kVoices) voices << q(voice);
    QtConcurrent::blockingMap(voices, [&](const QString& voice) {
        QFile control(work.filePath(voice + ".ctl"));
        // If the control file cannot be written the voice is skipped, and the missing .hyp then
        // fails the open check below.
        if (!control.open(QIODevice::WriteOnly)) return;
        // One id per line: with -cepdir and -cepext each id names <voice dir>/<id>.wav, and -adcin
        // yes with -adchdr 44 makes the recognizer read the samples after the 44-byte WAV header.
        for (const Utterance& u : utterances)
            if (u.voice == voice) control.write((u.id + '\n').toUtf8());
        control.close();
        // Each voice gets a limit of 30 minutes, since one run transcribes all of that voice's
        // phrases.
        const QString problem = run(QStringLiteral(PESTREL_RECOGNIZER), {"-hmm",    model + "/en-us",
                                                                         "-lm",     model + "/en-us.lm.bin",
                                                                         "-dict",   model + "/cmudict-en-us.dict",
                                                                         "-ctl",    control.fileName(),
                                                                         "-cepdir", work.filePath(voice),
                                                                         "-cepext", ".wav",
                                                                         "-adcin",  "yes",
                                                                         "-adchdr", "44",
                                                                         "-hyp",    work.filePath(voice + ".hyp"),
                                                                         "-logfn",  work.filePath(voice + ".log")},
                                    1'800'000);
        if (!problem.isEmpty()) {
            const QMutexLocker locker(&problemsLock);
            problems << problem;
        }
    });
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));

    // Each hypothesis line reads "<words> (<id> <score>)".
    static const QRegularExpression hypothesis(QStringLiteral("^(.*)\\((\\S+)\\s+-?\\d+\\)\\s*$"));
    std::map<QString, Tally> perVoice;
    std::map<QString, std::map<FeedbackMode, Tally>> perVoiceMode;
    for (const QString& voice : voices) {
        QFile file(work.filePath(voice + ".hyp"));
        QVERIFY2(file.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(file.fileName()));
        std::map<QString, QString> heard;
        for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
            const QRegularExpressionMatch m = hypothesis.match(line);
            // An id with no matching line stays absent, so heard[u.id] gives empty text and every
            // said word counts as an error.
            if (m.hasMatch()) heard[m.captured(2)] = m.captured(1);
        }
        for (const Utterance& u : utterances) {
            if (u.voice != voice) continue;
            const QStringList said = words(texts[u.mode][u.number]);
            const int errors = wordErrors(said, words(heard[u.id]));
            // Both tallies pool errors and said words, so a voice's rate weighs long phrases more
            // heavily than short ones.
            for (Tally* tally : {&perVoice[voice], &perVoiceMode[voice][u.mode]}) {
                tally->errors += errors;
                tally->words += int(said.size());
            }
        }
    }

    // The count of phrase texts is the number of phrases checked per mode times the number of
    // modes.
    QString table = QStringLiteral(
                        "word error rate over %1 phrase texts per voice (goal in brackets)\n"
                        "voice     taunt  encourage  drill  explicit    all\n")
                        .arg(numbers.size() * int(kFeedbackModes.size()));
    double sum = 0;
    for (const VoiceGoal& goal : kGoals) {
        const QString voice = q(goal.voice);
        QString row = voice.leftJustified(8);
        for (FeedbackMode mode : kFeedbackModes)
            row += QStringLiteral("%1%").arg(perVoiceMode[voice][mode].wer(), mode == FeedbackMode::encourage ? 10 : 6,
                                             'f', 1);
        const double wer = perVoice[voice].wer();
        // The mean is taken over the voices' rates, with each voice counting equally.
        sum += wer;
        row += QStringLiteral("%1% (%2%)").arg(wer, 7, 'f', 1).arg(goal.maxWer, 0, 'f', 0);
        table += row + '\n';
        // problems is empty at this point after the checks above, so it now collects only goal
        // failures, and all of them are reported together at the end.
        if (wer > goal.maxWer)
            problems << QStringLiteral("%1: %2% > %3%").arg(voice).arg(wer, 0, 'f', 1).arg(goal.maxWer, 0, 'f', 0);
    }
    const double mean = sum / double(std::size(kGoals));
    table += QStringLiteral("mean %1% (%2%)").arg(mean, 0, 'f', 1).arg(kMeanGoal, 0, 'f', 0);
    // The table is printed before any failure is reported, so the figures show whether the test
    // passes or not.
    qInfo().noquote() << table;
    if (mean > kMeanGoal) problems << QStringLiteral("mean %1% > %2%").arg(mean, 0, 'f', 1).arg(kMeanGoal, 0, 'f', 0);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
}

QTEST_GUILESS_MAIN(TestVoiceClarity)
#include "tst_voice_clarity.moc"
