/*
 * Checks the model helpers. totalFocusWindows counts focus-window segments by position, and
 * SessionStream::single wraps one window in a stream named after it. The feedback-mode names
 * convert both ways, and nextFeedbackMode cycles through the modes.
 */
#include <QTest>

#include "engine/models.h"

using namespace pestrel;

class TestModels : public QObject {
    Q_OBJECT
private slots:
    void totalFocusWindowsCountsRepeats();
    void singleKeepsTheSameWindow();
    void modeNamesRoundTrip();
};

void TestModels::totalFocusWindowsCountsRepeats() {
    const auto w = makeFocusWindow({"Write", std::chrono::minutes(25), FeedbackMode::taunt, {}, {}});
    const auto r = makeRestInterval(std::chrono::minutes(5));
    QCOMPARE((SessionStream{"a", {w}}.totalFocusWindows()), 1);
    QCOMPARE(
        (SessionStream{"b", {w, r, makeFocusWindow({"Read", {}, FeedbackMode::drill, {}, {}})}}.totalFocusWindows()),
        2);
    // The same window w listed three times counts as 3, so segments are counted where they stand,
    // not as distinct windows.
    QCOMPARE((SessionStream{"c", {w, r, w, r, w}}.totalFocusWindows()), 3);
}

void TestModels::singleKeepsTheSameWindow() {
    const auto w = makeFocusWindow({"Focus Session", std::chrono::minutes(20), FeedbackMode::taunt, {}, {}});
    const auto stream = SessionStream::single(w);
    QCOMPARE(QString::fromStdString(stream->name), QStringLiteral("Focus Session"));
    QCOMPARE(stream->segments.size(), std::size_t{1});
    // The single segment holds the very window passed in, compared by pointer.
    QCOMPARE(std::get<FocusWindowRef>(stream->segments[0]).get(), w.get());
}

void TestModels::modeNamesRoundTrip() {
    // Name then lookup gives back each mode in kFeedbackModes.
    for (FeedbackMode m : kFeedbackModes) QCOMPARE(feedbackModeFromName(feedbackModeName(m)), std::optional(m));
    QCOMPARE(feedbackModeName(FeedbackMode::explicit_), std::string_view("explicit"));
    // Lookup is case-sensitive: "Taunt" matches no mode.
    QVERIFY(!feedbackModeFromName("Taunt"));
    // The mode after explicit_ wraps around to taunt.
    QCOMPARE(nextFeedbackMode(FeedbackMode::explicit_), FeedbackMode::taunt);
}

QTEST_APPLESS_MAIN(TestModels)
#include "tst_models.moc"
