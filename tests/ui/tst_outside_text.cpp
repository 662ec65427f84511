// Names from other programs' windows and from files on every screen that shows them. A window may call itself
// anything, and an imported history or a settings file may name a timer anything: each screen must show such a
// name as the text it is. A label that took it for HTML would draw it as markup and load the image it names.

#include <QAbstractButton>
#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include "audio/audio_service.h"
#include "store/local_store.h"
#include "support/fake_clock.h"
#include "support/loopback_listener.h"
#include "support/recording_player.h"
#include "support/scripted_host.h"
#include "toolkit/widgets/modal_dialog.h"
#include "toolkit/widgets/navigator.h"
#include "ui/home/timer_screen.h"

using namespace pestrel;
using namespace std::chrono_literals;

namespace {

// Looks like markup to a rich-text guess; the image it names does not exist, so a label that got it wrong draws
// a broken image instead of hanging the test.
const std::string kHostile = "<img src=\"pestrel-missing.png\"><b>Report</b> &amp; <i>notes</i>";

struct Harness {
    QTemporaryDir dir;
    test::FakeClock clock;
    test::CommandLog log;
    test::LoopbackListener listener;
    LocalMessengerPair pair;
    std::shared_ptr<test::ScriptedHost> host = std::make_shared<test::ScriptedHost>(pair.host());
    std::unique_ptr<LocalStore> store;
    std::unique_ptr<AudioService> audio;
    Navigator navigator;
    TimerScreen* screen = nullptr;  // the navigator's home

    Harness() {
        EncodableList windows;
        for (std::int64_t id : {7, 8}) {
            windows.push_back(EncodableMap{{monitor_key::kWindowId, EncodableValue(id)},
                                           {monitor_key::kOwnerPid, EncodableValue(std::int64_t{4000} + id)},
                                           {monitor_key::kOwnerName, EncodableValue(kHostile)},
                                           {monitor_key::kAppId, EncodableValue(kHostile)},
                                           {monitor_key::kTitle, EncodableValue(kHostile)}});
        }
        host->replies[monitor_method::kListWindows] = MethodResponse::success(EncodableValue(std::move(windows)));
        test::serveFrontmostWindow(pair.host(), host);
        const QString folder = dir.path();
        store = std::make_unique<LocalStore>([folder] { return folder; });
        SessionRecord record{"1765000000000000", kHostile, kHostile, 87, 2, 50 * 60 * 1000, "2025-12-06T10:00:00"};
        store->addSession(record).waitForFinished();
        audio = std::make_unique<AudioService>(test::makeRecordingPlayers(log), clock, PhraseRandomizers(5));
        SessionControllerArgs args;
        args.store = store.get();
        args.audio = audio.get();
        args.savedTimers = {SavedTimerEntry{makeFocusWindow({kHostile, 25min, FeedbackMode::taunt, {}, {}}), {}}};
        SessionControllerEnvironment env;
        env.clock = &clock;
        env.messenger = &pair.app();
        env.dataBusEndpoint = listener.url();
        screen = new TimerScreen(std::move(args), env);
        navigator.setHome(screen);
        navigator.resize(480, 720);
        navigator.show();
        test::flush();
    }
    SessionController& controller() { return screen->controller(); }
    template <class T>
    T* child(const QString& name) {
        return navigator.findChild<T*>(name);
    }
};

// Every label under every window is plain text, and no tooltip carries the name as markup. Returns how many
// places show the name, so a screen that stopped showing it does not pass unseen.
int checkEveryLabel(const char* screenName) {
    const QString hostile = QString::fromStdString(kHostile);
    int shown = 0;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible()) continue;
        top->grab();  // lays out and paints everything, as showing it would
        QList<QWidget*> widgets = top->findChildren<QWidget*>();
        widgets.prepend(top);
        for (QWidget* widget : widgets) {
            if (!widget->isVisible()) continue;  // a page under the one on top
            const auto where = [&] {
                return QStringLiteral("%1: %2 \"%3\"")
                    .arg(QLatin1String(screenName), QLatin1String(widget->metaObject()->className()),
                         widget->objectName());
            };
            if (auto* label = qobject_cast<QLabel*>(widget)) {
                if (label->textFormat() != Qt::PlainText) {
                    QTest::qFail(qPrintable(where() + QStringLiteral(" is not plain text")), __FILE__, __LINE__);
                    return -1;
                }
                if (label->text().contains(QStringLiteral("<img"))) ++shown;
            }
            if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
                if (button->text().contains(QStringLiteral("<img"))) ++shown;
            }
            if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
                if (edit->text().contains(QStringLiteral("<img"))) ++shown;
            }
            if (widget->accessibleName().contains(QStringLiteral("<img"))) ++shown;
            // Tooltips are rich text: a name in one is escaped.
            const QString tip = widget->toolTip();
            if (tip.contains(QStringLiteral("<img"))) {
                QTest::qFail(qPrintable(where() + QStringLiteral(" has the name as markup in its tooltip: ") + tip),
                             __FILE__, __LINE__);
                return -1;
            }
        }
    }
    return shown;
}

}  // namespace

class TestOutsideText : public QObject {
    Q_OBJECT
private slots:
    void everyScreenShowsNamesAsText_data();
    void everyScreenShowsNamesAsText();
};

void TestOutsideText::everyScreenShowsNamesAsText_data() {
    QTest::addColumn<QString>("screen");
    QTest::addColumn<bool>("showsName");
    for (const char* screen : {"home", "timers", "editTimer", "history", "sessionComplete"})
        QTest::newRow(screen) << QString::fromLatin1(screen) << true;
    // Statistics name no session, but have labels of their own.
    QTest::newRow("stats") << QStringLiteral("stats") << false;
}

void TestOutsideText::everyScreenShowsNamesAsText() {
    QFETCH(QString, screen);
    QFETCH(bool, showsName);
    Harness h;
    SessionController& controller = h.controller();
    // The window strip lists the two windows of the hostile name.
    QTRY_VERIFY(h.child<QWidget>(QStringLiteral("window_thumb_7")) != nullptr);
    if (screen == QLatin1String("home")) {
        // Hovering a window opens its preview card.
        QWidget* tile = h.child<QWidget>(QStringLiteral("window_thumb_7"));
        QEnterEvent enter(QPointF(5, 5), tile->mapTo(tile->window(), QPointF(5, 5)), tile->mapToGlobal(QPointF(5, 5)));
        QCoreApplication::sendEvent(tile, &enter);
        QTRY_VERIFY([&] {
            h.clock.advance(100ms);
            return h.child<QWidget>(QStringLiteral("previewName")) != nullptr;
        }());
    } else if (screen == QLatin1String("timers")) {
        controller.openTimers();
    } else if (screen == QLatin1String("editTimer")) {
        controller.openEditTimerAt(0);
    } else if (screen == QLatin1String("history") || screen == QLatin1String("stats")) {
        controller.openHistory();
        QTRY_VERIFY(h.child<QWidget>(QStringLiteral("historyScreen")) != nullptr);
        QTRY_VERIFY(h.child<QWidget>(QStringLiteral("historyScreen"))->findChildren<QWidget*>().size() > 20);
        if (screen == QLatin1String("stats")) {
            auto* stats = h.child<QAbstractButton>(QStringLiteral("statsButton"));
            QVERIFY(stats);
            stats->click();
            QTRY_VERIFY(h.child<QWidget>(QStringLiteral("statsPage")) != nullptr);
        }
    } else if (screen == QLatin1String("sessionComplete")) {
        SessionRecord record{"1765000000000001", kHostile, kHostile, 91, 2, 50 * 60 * 1000, "2025-12-07T10:00:00"};
        controller.showSessionCompleteDialog(record, 1);
        QTRY_VERIFY(h.screen->window()->findChild<ModalDialog*>() != nullptr);
    }
    test::flush();
    const int shown = checkEveryLabel(qPrintable(screen));
    if (QTest::currentTestFailed()) return;
    if (showsName) QVERIFY2(shown > 0, "the screen shows the name nowhere: the check reached none of it");
    // PESTREL_SCREENSHOT_DIR keeps a picture of each screen, to see the name drawn as text.
    if (const QString folder = qEnvironmentVariable("PESTREL_SCREENSHOT_DIR"); !folder.isEmpty())
        h.navigator.grab().save(folder + QStringLiteral("/outside-text-") + screen + QStringLiteral(".png"));
}

QTEST_MAIN(TestOutsideText)
#include "tst_outside_text.moc"
