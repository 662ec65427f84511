// Pestrel in other languages: the translation that follows the system's languages, and the layouts under texts
// about 40 % longer than English (the pseudo-locale) and laid out right to left. At the window's default and minimum
// sizes every control of the home screen stays whole, in the window and clear of the others, and no button's text
// is cut; names may be cut short, controls never. Set PESTREL_SCREENSHOT_DIR to keep a picture of every screen and
// dialog in each language at both sizes.

#include <QAbstractAnimation>
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QScrollBar>
#include <QSlider>
#include <QStyleFactory>
#include <QToolButton>
#include <QtTest>
#include <nlohmann/json.hpp>

#include "audio/audio_service.h"
#include "language/translations.h"
#include "store/local_store.h"
#include "store/session_record.h"
#include "support/dialogs.h"
#include "support/fake_clock.h"
#include "support/loopback_listener.h"
#include "support/pseudo_translator.h"
#include "support/recording_player.h"
#include "support/scripted_host.h"
#include "toolkit/widgets/bottom_sheet.h"
#include "toolkit/widgets/navigator.h"
#include "ui/history/history_rows.h"
#include "ui/home/timer_screen.h"
#include "ui/style/controls.h"
#include "ui/style/fonts.h"
#include "ui/style/theme.h"

using namespace pestrel;
using namespace pestrel::test;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(pestrel::test::Language)

namespace {

const QSize kDefaultWindow(480, 720);
const QSize kMinimumWindow(400, 560);

QString languageName(Language language) {
    switch (language) {
    case Language::english: return QStringLiteral("english");
    case Language::pseudo: return QStringLiteral("pseudo");
    case Language::rightToLeft: return QStringLiteral("rtl");
    }
    return {};
}

// The app's look, as start-up sets it.
void applyAppLook() {
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(Theme::palette());
    qApp->setStyleSheet(Theme::styleSheet());
    registerAppFonts(QStringLiteral(PESTREL_FONT_SOURCE_DIR));
}

// Lets the layouts follow a change through to the window: each level asks the one above it in an event of its own.
void settleLayouts() {
    for (int level = 0; level < 8; ++level) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
}

// The home screen in a window of its own, with the navigation that pushes the other pages over it, on the manual
// clock with a host that lists three windows. Built after the language is set, as the app builds it after start.
struct Window {
    QTemporaryDir dir;
    FakeClock clock;
    CommandLog log;
    LoopbackListener listener;
    LocalMessengerPair pair;
    std::shared_ptr<ScriptedHost> host = std::make_shared<ScriptedHost>(pair.host());
    std::unique_ptr<LocalStore> store;
    std::unique_ptr<AudioService> audio;
    Navigator navigator;
    TimerScreen* screen = nullptr;

    explicit Window(QSize size, FeedbackMode mode = FeedbackMode::encourage) {
        serveFrontmostWindow(pair.host(), host);
        const auto record = [](std::int64_t id, const char* owner, const char* title) {
            return EncodableMap{{"windowId", id},
                                {"ownerPid", std::int64_t{4000} + id},
                                {"ownerName", std::string(owner)},
                                {"bundleId", std::string("org.example.") + owner},
                                {"title", std::string(title)}};
        };
        host->replies["listWindows"] = MethodResponse::success(EncodableList{record(1, "Editor", "Thesis, chapter 3"),
                                                                             record(2, "Browser", "Reference manual"),
                                                                             record(3, "Terminal", "make test")});
        const QString folder = dir.path();
        // A short history, so that its page and the statistics show rows and figures.
        Json history = Json::array();
        const QDate day = clock.localNow().date();
        const auto session = [&](const char* id, const char* name, int score, int daysAgo) {
            const std::string at = day.addDays(-daysAgo).toString(Qt::ISODate).toStdString() + "T10:30:00.000";
            history.push_back(SessionRecord{id, name, "", score, 1, std::int64_t{25} * 60'000, at}.toJson());
        };
        session("1", "Write the quarterly report for the board", 92, 0);
        session("2", "Inbox", 64, 1);
        session("3", "Reading", 78, 3);
        QFile file(folder + "/sessions.json");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(history.dump()));
        file.close();
        store = std::make_unique<LocalStore>([folder] { return folder; });
        audio = std::make_unique<AudioService>(makeRecordingPlayers(log), clock, PhraseRandomizers(5));
        SessionControllerArgs args;
        args.store = store.get();
        args.audio = audio.get();
        args.savedTimers = {
            SavedTimerEntry{makeFocusWindow({"Write the quarterly report for the board", 25min, mode, {}, {}}), {}},
            SavedTimerEntry{makeFocusWindow({"Inbox", 10min, FeedbackMode::drill, {}, {}}), {}}};
        args.distractions = {"YouTube"};
        SessionControllerEnvironment env;
        env.clock = &clock;
        env.messenger = &pair.app();
        env.dataBusEndpoint = listener.url();
        screen = new TimerScreen(std::move(args), env);
        navigator.setHome(screen);
        navigator.resize(size);
        navigator.show();
        flush();
        QTRY_VERIFY(screen->findChild<QWidget*>(QStringLiteral("window_thumb_3")) != nullptr);
        // Made this size once the screen is filled in, as a person makes the window smaller.
        navigator.resize(size);
        settleLayouts();
    }
    SessionController& controller() { return screen->controller(); }
    void run(Duration d) {
        for (Duration t{0}; t < d; t += 200ms) {
            clock.advance(200ms);
            QCoreApplication::processEvents();
        }
    }
    void shot(Language language, const QString& name) {
        const QString folder = qEnvironmentVariable("PESTREL_SCREENSHOT_DIR");
        if (folder.isEmpty()) return;
        settleLayouts();
        navigator.grab().save(QStringLiteral("%1/%2-%3-%4x%5.png")
                                  .arg(folder, languageName(language), name)
                                  .arg(navigator.width())
                                  .arg(navigator.height()));
    }
};

QRect areaIn(QWidget* w, QWidget* root) {
    return QRect(w->mapTo(root, QPoint(0, 0)), w->size());
}

QString nameOf(QWidget* w) {
    return w->objectName() + QLatin1Char(' ') + w->metaObject()->className() + QLatin1String(" \"") +
           w->accessibleName() + QLatin1Char('"');
}

// Whether `button` shows all of its text: it is given at least the width its text asks for.
bool textFits(QAbstractButton* button) {
    if (button->text().isEmpty()) return true;
    // A session's name or label on the history page: a name, cut short by design (its tooltip holds it whole).
    if (qobject_cast<TextButton*>(button)) return true;
    if (auto* tool = qobject_cast<QToolButton*>(button); tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
        return true;
    // A text that wraps fits when it has the height its lines take at its width.
    if (button->hasHeightForWidth()) return button->height() >= button->heightForWidth(button->width());
    return button->width() >= button->sizeHint().width();
}

// The controls a person can reach under `root` that are shown: buttons, fields, lists to choose from, sliders.
QList<QWidget*> visibleControls(QWidget* root) {
    QList<QWidget*> controls;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                             qobject_cast<QComboBox*>(w) || qobject_cast<QSlider*>(w);
        if (control && w->isVisibleTo(root) && w->isVisible()) controls << w;
    }
    return controls;
}

// The scrolled areas between `w` and `window`, innermost first.
QList<QAbstractScrollArea*> scrollAreasAbove(QWidget* w, QWidget* window) {
    QList<QAbstractScrollArea*> areas;
    for (QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(p); area && area->viewport()->isAncestorOf(w))
            areas << area;
    }
    return areas;
}

// Every shown control under `root` lies whole inside `window` (across, and down unless it scrolls into view), has
// a size, overlaps no other control where both show (nested ones aside) and shows its whole text. Returns what is
// wrong, or nothing.
QStringList faults(QWidget* root, QWidget* window) {
    settleLayouts();
    QStringList found;
    const QList<QWidget*> controls = visibleControls(root);
    QHash<QWidget*, QRect> shown;
    for (QWidget* w : controls) {
        const QRect r = areaIn(w, window);
        QRect bounds = window->rect();
        bool scrolls = false;
        for (QAbstractScrollArea* area : scrollAreasAbove(w, window)) {
            const QRect view = areaIn(area->viewport(), window);
            bounds = bounds.intersected(QRect(view.x(), bounds.y(), view.width(), bounds.height()));
            shown[w] = shown.value(w, r).intersected(view);
            scrolls = true;
        }
        if (!scrolls) shown[w] = r;
        if (r.isEmpty()) found << QStringLiteral("no size: ") + nameOf(w);
        const bool across = r.left() >= bounds.left() && r.right() <= bounds.right();
        const bool down = scrolls || (r.top() >= bounds.top() && r.bottom() <= bounds.bottom());
        if (!across || !down)
            found << QStringLiteral("outside the window: %1 at %2,%3 %4x%5")
                         .arg(nameOf(w))
                         .arg(r.x())
                         .arg(r.y())
                         .arg(r.width())
                         .arg(r.height());
        if (auto* b = qobject_cast<QAbstractButton*>(w); b && !textFits(b))
            found << QStringLiteral("text cut: %1 (%2 < %3)").arg(nameOf(w)).arg(b->width()).arg(b->sizeHint().width());
    }
    for (qsizetype i = 0; i < controls.size(); ++i) {
        for (qsizetype j = i + 1; j < controls.size(); ++j) {
            QWidget* a = controls[i];
            QWidget* b = controls[j];
            if (a->isAncestorOf(b) || b->isAncestorOf(a)) continue;
            if (shown[a].intersects(shown[b])) found << QStringLiteral("overlap: %1 and %2").arg(nameOf(a), nameOf(b));
        }
    }
    return found;
}

}  // namespace

class TestLanguages : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        applyAppLook();
    }
    void cleanup() {
        for (QTranslator* t : QCoreApplication::instance()->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(t);
            delete t;
        }
    }

    void translationFollowsTheSystemLanguages_data();
    void translationFollowsTheSystemLanguages();
    void pseudoTextsKeepTheirArguments();
    void homeScreenKeepsEveryControlWhole_data();
    void homeScreenKeepsEveryControlWhole();
    void everyScreenAndDialog_data();
    void everyScreenAndDialog();
};

// The first of the user's languages that is English or has a translation wins; English needs none.
void TestLanguages::translationFollowsTheSystemLanguages_data() {
    QTest::addColumn<QStringList>("languages");
    QTest::addColumn<QString>("installed");
    QTest::newRow("German") << QStringList{"de-DE", "en-US"} << "de";
    QTest::newRow("Canadian French, by its language") << QStringList{"fr-CA", "fr"} << "fr";
    QTest::newRow("English before German") << QStringList{"en-GB", "de"} << "";
    QTest::newRow("untranslated, then French") << QStringList{"pt-BR", "pt", "fr"} << "fr";
    QTest::newRow("untranslated only") << QStringList{"ja-JP", "ja"} << "";
    QTest::newRow("none") << QStringList{} << "";
}

void TestLanguages::translationFollowsTheSystemLanguages() {
    QFETCH(QStringList, languages);
    QFETCH(QString, installed);
    // The translations are compiled into the program.
    QVERIFY(QFile::exists(":/i18n/pestrel_de.qm"));
    QVERIFY(QFile::exists(":/i18n/pestrel_fr.qm"));
    QCOMPARE(installTranslations(languages), installed);
    const QList<QTranslator*> translators = QCoreApplication::instance()->findChildren<QTranslator*>();
    const auto language = [](QTranslator* t) {
        return t->filePath().startsWith(QStringLiteral(":/i18n/pestrel_")) &&
               t->filePath() != QStringLiteral(":/i18n/pestrel_en.qm");
    };
    QCOMPARE(std::any_of(translators.begin(), translators.end(), language), !installed.isEmpty());
    if (!installed.isEmpty()) {
        const auto it = std::find_if(translators.begin(), translators.end(), language);
        QCOMPARE((*it)->filePath(), QStringLiteral(":/i18n/pestrel_%1.qm").arg(installed));
    } else {
        // English counts in the singular too: its forms come from a file of their own.
        QCOMPARE(
            QCoreApplication::translate("pestrel::TimerScreen", "%1 of %n focus windows complete", nullptr, 1).arg(0),
            QStringLiteral("0 of 1 focus window complete"));
        QCOMPARE(QCoreApplication::translate("pestrel::ReadyStreamRow", "\u00d7 %n windows", nullptr, 2),
                 QStringLiteral("\u00d7 2 windows"));
    }
}

void TestLanguages::pseudoTextsKeepTheirArguments() {
    const QString text = PseudoTranslator::pseudo(QStringLiteral("%1 of %n focus windows complete"));
    QVERIFY(text.startsWith(u'[') && text.endsWith(u']'));
    QVERIFY2(text.size() >= int(std::ceil(QStringLiteral("%1 of %n focus windows complete").size() * 1.4)),
             qPrintable(text));
    QCOMPARE(text.arg(2), text.left(1) + QStringLiteral("2") + text.mid(3));
    QVERIFY(text.contains(QStringLiteral("%n")));
    QCOMPARE(PseudoTranslator::pseudo(QStringLiteral("MMMM d, HH:mm")), QStringLiteral("MMMM d, HH:mm"));
    LanguageScope scope(Language::pseudo);
    QCOMPARE(QCoreApplication::translate("pestrel::TimerScreen", "Start focus"),
             PseudoTranslator::pseudo(QStringLiteral("Start focus")));
    QVERIFY(QCoreApplication::translate("pestrel::TimerScreen", "%n min", nullptr, 3).contains(u'3'));
}

// Each mode's badge and each state's controls, in each language, at the default and the minimum size.
void TestLanguages::homeScreenKeepsEveryControlWhole_data() {
    QTest::addColumn<Language>("language");
    QTest::addColumn<QSize>("size");
    for (const Language language : {Language::english, Language::pseudo, Language::rightToLeft}) {
        for (const QSize size : {kDefaultWindow, kMinimumWindow}) {
            QTest::addRow("%s %dx%d", qPrintable(languageName(language)), size.width(), size.height())
                << language << size;
        }
    }
}

void TestLanguages::homeScreenKeepsEveryControlWhole() {
    QFETCH(Language, language);
    QFETCH(QSize, size);
    LanguageScope scope(language);
    for (const FeedbackMode mode :
         {FeedbackMode::encourage, FeedbackMode::taunt, FeedbackMode::drill, FeedbackMode::explicit_}) {
        Window w(size, mode);
        if (mode == FeedbackMode::encourage) w.shot(language, QStringLiteral("home-ready"));
        const QString modeName = QString::fromUtf8(feedbackModeName(mode).data());
        auto* badge = w.screen->findChild<ModeBadge*>(QStringLiteral("modeBadge"));
        QVERIFY(badge);
        QVERIFY2(
            textFits(badge),
            qPrintable(QStringLiteral("%1: %2 < %3").arg(modeName).arg(badge->width()).arg(badge->sizeHint().width())));
        // The content fits the size asked for: the window does not have to grow.
        settleLayouts();
        QCOMPARE(w.navigator.size(), size);
        // The information column shows all of its lines: nothing of the home screen hides below a fold.
        auto* info = w.screen->findChild<QAbstractScrollArea*>(QStringLiteral("infoColumn"));
        QVERIFY(info);
        QVERIFY2(
            info->verticalScrollBar()->maximum() == 0,
            qPrintable(QStringLiteral("%1 scrolls by %2").arg(modeName).arg(info->verticalScrollBar()->maximum())));
        QStringList found = faults(w.screen, &w.navigator);
        QVERIFY2(found.isEmpty(), qPrintable(modeName + QStringLiteral(" ready: ") + found.join(QStringLiteral("\n"))));
        if (mode != FeedbackMode::encourage) continue;

        // A session running, then paused: the session controls and "+5 min" beside them.
        w.controller().monitor().setSelectedWindows({{1, std::string("org.example.Editor")}});
        w.controller().onSelectionChanged();
        w.controller().startSession();
        w.run(2s);
        w.shot(language, QStringLiteral("home-focus"));
        settleLayouts();
        QCOMPARE(w.navigator.size(), size);
        found = faults(w.screen, &w.navigator);
        QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("running: ") + found.join(QStringLiteral("\n"))));
        w.controller().togglePause();
        w.shot(language, QStringLiteral("home-paused"));
        settleLayouts();
        QCOMPARE(w.navigator.size(), size);
        found = faults(w.screen, &w.navigator);
        QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("paused: ") + found.join(QStringLiteral("\n"))));
    }
}

// Every page, sheet and dialog the home screen opens: in the window, its controls whole.
void TestLanguages::everyScreenAndDialog_data() {
    QTest::addColumn<Language>("language");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("which");
    const QStringList every = {"timers",        "mode picker",    "sounds",           "edit timer",
                               "new timer",     "stream builder", "history",          "statistics",
                               "abort",         "edit session",   "session complete", "focus duration",
                               "rest duration", "window count",   "delete timer",     "typed duration"};
    for (const Language language : {Language::english, Language::pseudo, Language::rightToLeft}) {
        for (const QSize size : {kDefaultWindow, kMinimumWindow}) {
            for (const QString& which : every) {
                QTest::addRow("%s %dx%d %s", qPrintable(languageName(language)), size.width(), size.height(),
                              qPrintable(which))
                    << language << size << which;
            }
        }
    }
}

void TestLanguages::everyScreenAndDialog() {
    QFETCH(Language, language);
    QFETCH(QSize, size);
    QFETCH(QString, which);
    LanguageScope scope(language);
    Window w(size);
    SessionController& c = w.controller();
    if (which == "timers") {
        c.openTimers();
    } else if (which == "mode picker") {
        c.pickMode();
    } else if (which == "sounds") {
        c.openSoundSettings();
    } else if (which == "edit timer" || which == "delete timer") {
        c.openEditTimerAt(0);
    } else if (which == "new timer") {
        c.openNewTimer();
    } else if (which == "stream builder") {
        c.openStreamBuilder();
    } else if (which == "history" || which == "statistics") {
        c.openHistory();
    } else if (which == "abort") {
        c.startSession();
        c.confirmAbort();
    } else if (which == "edit session") {
        c.startSession();
        c.showQuickEdit();
    } else if (which == "session complete") {
        SessionRecord record;
        record.scorePercent = 80;
        c.showSessionCompleteDialog(record, 3);
    } else if (which == "focus duration") {
        c.editFocusDuration();
    } else if (which == "rest duration") {
        c.editRestDuration();
    } else if (which == "window count") {
        c.editWindowCount();
    } else if (which == "typed duration") {
        // The keyboard prompt opens from the picker's large value.
        c.editFocusDuration();
        QApplication::processEvents();
        QAbstractButton* value = nullptr;
        for (QWidget* widget : QApplication::allWidgets()) {
            if (auto* d = qobject_cast<ModalDialog*>(widget); d && d->isOpen())
                value = d->findChild<QAbstractButton*>(QStringLiteral("valueButton"));
        }
        QVERIFY(value);
        value->click();
    }
    QApplication::processEvents();
    if (which == "statistics") {
        QWidget* top = w.navigator.top();
        QVERIFY(top);
        auto* stats = top->findChild<QAbstractButton*>(QStringLiteral("statsButton"));
        QVERIFY(stats);
        stats->click();
    }
    if (which == "delete timer") {
        auto* del = w.navigator.top()->findChild<QAbstractButton*>(QStringLiteral("deleteButton"));
        QVERIFY(del);
        del->click();
    }
    // Sheets and dialogs slide in; the picture and the checks want them where they rest.
    QWidget* overlay = nullptr;
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* d = qobject_cast<ModalDialog*>(widget); d && d->isOpen()) overlay = d;
        if (auto* s = qobject_cast<BottomSheet*>(widget); s && s->isOpen()) overlay = s;
    }
    const auto moving = [overlay] {
        const QList<QAbstractAnimation*> animations = overlay->findChildren<QAbstractAnimation*>();
        return std::any_of(animations.begin(), animations.end(),
                           [](QAbstractAnimation* a) { return a->state() == QAbstractAnimation::Running; });
    };
    if (overlay) QTRY_VERIFY(!moving());
    QWidget* page = overlay ? overlay : w.navigator.top();
    QVERIFY(page);
    w.shot(language, QString(which).replace(u' ', u'-'));
    settleLayouts();
    QCOMPARE(w.navigator.size(), size);
    const QStringList found = faults(page, &w.navigator);
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral("\n"))));
}

QTEST_MAIN(TestLanguages)
#include "tst_languages.moc"
