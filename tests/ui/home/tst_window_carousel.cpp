// The window carousel against a scripted monitor: which tiles it shows, what a tap hands the monitor, when the
// preview card opens, closes and where it sits, and the screen-recording permission flows.

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QBuffer>
#include <QEnterEvent>
#include <QImage>
#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

#include <map>

#include "monitor/monitor_service.h"
#include "support/fake_clock.h"
#include "toolkit/channels/binary_messenger.h"
#include "toolkit/core/app_id.h"
#include "ui/home/window_carousel.h"
#include "ui/home/window_preview_card.h"
#include "ui/style/controls.h"
#include "ui/style/labels.h"

using namespace pestrel;

namespace {

QByteArray png(int w, int h, QColor colour = Qt::darkCyan) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

WindowInfo window(std::int64_t id, std::optional<std::string> appId, std::string owner = "Editor") {
    return WindowInfo{id, 100 + id, std::move(owner), std::move(appId), std::nullopt};
}

// The host's answers, as a script; every request is answered at once and counted.
struct Scripted {
    std::vector<WindowInfo> windows;
    std::map<std::int64_t, std::optional<QByteArray>> thumbs;
    bool available = true;
    bool grantOnRequest = false;
    bool failListing = false;
    bool requestable = true;  // asking for the permission could help
    bool watching = true;     // the host sees the session's windows
    bool olderHost = false;   // the host knows neither question: both requests fail
    WatchingSetupInfo setup;  // while not watching: what would let the host watch
    bool turnOnWorks = true;  // turning on makes the host watch
    int turnOnCalls = 0;
    int listCalls = 0;
    int requestCalls = 0;
    std::vector<std::int64_t> thumbCalls;
    std::map<std::int64_t, std::optional<QByteArray>> icons;  // by the window asked about
    std::vector<std::int64_t> iconCalls;
};

struct Fixture {
    explicit Fixture(Scripted s = {}, bool flag = false) : script(std::move(s)) {
        MonitorService::Requests requests;
        requests.listWindows = [this] {
            ++script.listCalls;
            if (script.failListing) {
                QPromise<std::vector<WindowInfo>> failed;
                failed.start();
                failed.setException(ChannelCallError(MethodError{"boom", "no host", {}}));
                failed.finish();
                return failed.future();
            }
            return QtFuture::makeReadyFuture(script.windows);
        };
        requests.thumbnail = [this](std::int64_t id) {
            script.thumbCalls.push_back(id);
            const auto it = script.thumbs.find(id);
            return QtFuture::makeReadyFuture(it == script.thumbs.end() ? std::optional<QByteArray>() : it->second);
        };
        requests.windowIcon = [this](std::int64_t id) {
            script.iconCalls.push_back(id);
            const auto it = script.icons.find(id);
            return QtFuture::makeReadyFuture(it == script.icons.end() ? std::optional<QByteArray>() : it->second);
        };
        requests.canCaptureWindows = [this] { return QtFuture::makeReadyFuture(script.available); };
        requests.requestCaptureAccess = [this] {
            ++script.requestCalls;
            script.available = script.grantOnRequest;
            return QtFuture::makeReadyFuture(script.available);
        };
        const auto answer = [this](bool value) {
            if (!script.olderHost) return QtFuture::makeReadyFuture(value);
            QPromise<bool> failed;
            failed.start();
            failed.setException(ChannelCallError(MethodError{kNotImplementedCode, "older host", {}}));
            failed.finish();
            return failed.future();
        };
        requests.canRequestCaptureAccess = [this, answer] { return answer(script.requestable); };
        requests.watchingAvailable = [this, answer] { return answer(script.watching); };
        requests.watchingSetup = [this] { return QtFuture::makeReadyFuture(script.setup); };
        requests.turnOnWatching = [this] {
            ++script.turnOnCalls;
            if (script.turnOnWorks) {
                script.watching = true;
                script.setup = {};
            }
            return QtFuture::makeReadyFuture(script.setup);
        };
        monitor = std::make_unique<MonitorService>(messengers.app(), requests);
        root.resize(640, 420);
        auto* layout = new QVBoxLayout(&root);
        layout->addStretch(1);
        flagSet = flag;
        rebuild();
        root.show();
        settle();
    }

    // A carousel as the home screen builds one for a newly loaded session.
    void rebuild() {
        delete carousel;
        WindowCarousel::Config config;
        config.monitor = monitor.get();
        config.onSelectionChanged = [this](const WindowSelection& s) { told.push_back(s); };
        config.thumbnailAccessRequested = flagSet;
        config.onThumbnailAccessRequested = [this] {
            ++accessAsked;
            flagSet = true;
        };
        config.clock = &clock;
        carousel = new WindowCarousel(std::move(config));
        root.layout()->addWidget(carousel);
        settle();
    }

    static void settle() {
        for (int i = 0; i < 10; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    std::vector<std::int64_t> tileIds() const {
        std::vector<std::int64_t> ids;
        for (const WindowInfo& w : carousel->windows()) {
            if (QWidget* t = carousel->tileFor(w.windowId); t && t->isVisible()) ids.push_back(w.windowId);
        }
        return ids;
    }
    QAbstractButton* tile(std::int64_t id) const { return qobject_cast<QAbstractButton*>(carousel->tileFor(id)); }
    // The texts of the visible labels and buttons below `widget`.
    static QStringList texts(QWidget* widget) {
        QStringList out;
        for (QWidget* w : widget->findChildren<QWidget*>()) {
            if (!w->isVisible()) continue;
            if (auto* l = qobject_cast<QLabel*>(w); l && !l->text().isEmpty()) out << l->text();
            if (auto* b = qobject_cast<QAbstractButton*>(w); b && !b->text().isEmpty()) out << b->text();
        }
        return out;
    }
    static void enter(QWidget* w) {
        QEnterEvent event(QPointF(5, 5), w->mapTo(w->window(), QPointF(5, 5)), w->mapToGlobal(QPointF(5, 5)));
        QCoreApplication::sendEvent(w, &event);
    }
    static void leave(QWidget* w) {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(w, &event);
    }
    void wait(int ms) {
        clock.advance(std::chrono::microseconds(std::chrono::milliseconds(ms)));
        settle();
    }

    Scripted script;
    LocalMessengerPair messengers;
    std::unique_ptr<MonitorService> monitor;
    test::FakeClock clock;
    QWidget root;
    WindowCarousel* carousel = nullptr;
    bool flagSet = false;
    int accessAsked = 0;
    std::vector<WindowSelection> told;
};

std::vector<std::int64_t> selectedIds(const WindowSelection& selection) {
    std::vector<std::int64_t> ids;
    for (const auto& [id, appId] : selection) ids.push_back(id);
    return ids;
}

}  // namespace

class TestWindowCarousel final : public QObject {
    Q_OBJECT
private slots:
    void tilesSelectionAndRefresh() {
        Scripted s;
        s.windows = {window(1, std::string(kAppId), "Pestrel"), window(2, std::nullopt, "xterm"), window(3, "org.edit"),
                     window(4, std::string(kAppId), "Pestrel")};
        Fixture f(s);
        // Pestrel's own windows are listed by the host but never shown; windows without an id stay.
        QCOMPARE(f.tileIds(), (std::vector<std::int64_t>{2, 3}));
        QVERIFY(Fixture::texts(f.carousel).contains("Tap the windows that count as focus"));

        QTest::mouseClick(f.tile(3), Qt::LeftButton);
        f.tile(2)->toggle();  // what a screen reader's toggle action does
        const WindowSelection expected{{3, std::string("org.edit")}, {2, std::nullopt}};
        QCOMPARE(f.monitor->selectedWindows(), expected);
        QCOMPARE(f.told.size(), std::size_t(2));
        QCOMPARE(f.told.back(), expected);
        QVERIFY(!Fixture::texts(f.carousel).contains("Tap the windows that count as focus"));

        // The 15-second refresh: window 2 closed, window 5 opened. The selection keeps both, tile 3 stays marked.
        f.script.windows = {window(5, "org.mail"), window(3, "org.edit")};
        f.wait(14999);
        QCOMPARE(f.script.listCalls, 1);
        f.wait(1);
        QCOMPARE(f.script.listCalls, 2);
        QCOMPARE(f.tileIds(), (std::vector<std::int64_t>{5, 3}));
        QVERIFY(f.tile(3)->isChecked());
        QVERIFY(!f.tile(5)->isChecked());
        QCOMPARE(selectedIds(f.carousel->selected()), (std::vector<std::int64_t>{3, 2}));

        // Deselecting reaches the monitor at once.
        QTest::mouseClick(f.tile(3), Qt::LeftButton);
        QCOMPARE(selectedIds(f.monitor->selectedWindows()), (std::vector<std::int64_t>{2}));
        QVERIFY(!f.tile(3)->isChecked());

        // The refresh button reloads as well; a carousel for the next session starts from the monitor's selection.
        QAbstractButton* refresh = f.carousel->findChild<QAbstractButton*>("refreshWindows");
        QCOMPARE(refresh->toolTip(), QString("Refresh window list"));
        QTest::mouseClick(refresh, Qt::LeftButton);
        Fixture::settle();
        QCOMPARE(f.script.listCalls, 3);
        f.rebuild();
        QCOMPARE(selectedIds(f.carousel->selected()), (std::vector<std::int64_t>{2}));
    }

    void failedListingKeepsTheStrip() {
        Scripted s;
        s.windows = {window(7, "org.edit")};
        Fixture f(s);
        f.script.failListing = true;
        f.carousel->refresh();
        Fixture::settle();
        QCOMPARE(f.tileIds(), (std::vector<std::int64_t>{7}));
    }

    void thumbnailsAskedOncePerCarousel() {
        Scripted s;
        s.windows = {window(1, "a"), window(2, "b"), window(3, "c")};
        s.thumbs = {{1, png(400, 200)}, {2, QByteArray("\x89PNG damaged", 12)}};  // 3: no answer
        Fixture f(s);
        QCOMPARE(f.script.thumbCalls, (std::vector<std::int64_t>{1, 2, 3}));
        f.wait(15000);  // refresh and redraw
        QTest::mouseClick(f.tile(1), Qt::LeftButton);
        QCOMPARE(f.script.thumbCalls.size(), std::size_t(3));
        QCOMPARE(f.carousel->thumbFor(1), std::optional<QByteArray>(png(400, 200)));
        QCOMPARE(f.carousel->thumbFor(3), std::optional<QByteArray>());

        // A damaged picture and a missing one both leave the generic icon; nothing is asked again.
        const QImage shot = f.carousel->grab().toImage();
        QVERIFY(!shot.isNull());

        // Only a permission request empties the cache.
        f.carousel->requestThumbnailAccess();
        Fixture::settle();
        QCOMPARE(f.script.thumbCalls.size(), std::size_t(6));
    }

    // A closed window's picture is forgotten: a new window given its number is asked for its own picture, and
    // an answer that comes after its window closed is not kept.
    void closedWindowsAreForgotten() {
        Scripted s;
        s.windows = {window(1, "a"), window(2, "b")};
        s.thumbs = {{1, png(400, 200)}, {2, png(300, 200)}};
        Fixture f(s);
        QCOMPARE(f.script.thumbCalls, (std::vector<std::int64_t>{1, 2}));
        QCOMPARE(f.carousel->thumbFor(2), std::optional<QByteArray>(png(300, 200)));

        f.script.windows = {window(1, "a")};
        f.carousel->refresh();
        Fixture::settle();
        QCOMPARE(f.tileIds(), (std::vector<std::int64_t>{1}));

        f.script.windows = {window(1, "a"), window(2, "c", "Other")};
        f.script.thumbs[2] = png(100, 100);
        f.carousel->refresh();
        Fixture::settle();
        QCOMPARE(f.script.thumbCalls, (std::vector<std::int64_t>{1, 2, 2}));
        QCOMPARE(f.carousel->thumbFor(2), std::optional<QByteArray>(png(100, 100)));
    }

    // Each tile is marked with its application's icon, asked once per application (by its id, else its process)
    // however many windows it has and however often the strip refreshes; asked again only after all its windows
    // closed. Where the thumbnails are icons already, no icon is asked for.
    void iconsAskedOncePerApplication() {
        Scripted s;
        s.windows = {window(1, "org.web"),    window(2, "org.web"),
                     window(3, "org.edit"),   window(4, "org.web"),
                     window(5, std::nullopt), WindowInfo{6, 105, "xterm", std::nullopt, std::nullopt}};
        for (std::int64_t id = 1; id <= 6; ++id) s.thumbs[id] = png(400, 300, Qt::white);
        s.icons = {{1, png(64, 64, Qt::red)}, {3, png(48, 48, Qt::blue)}};
        Fixture f(s);
        QCOMPARE(f.script.iconCalls, (std::vector<std::int64_t>{1, 3, 5}));
        f.wait(15000);
        f.wait(15000);
        QCOMPARE(f.script.iconCalls.size(), std::size_t(3));

        // A white picture still says whose window it is: the icon on a plate in the bottom-left corner.
        const QImage web = f.tile(2)->grab().toImage();
        const QImage edit = f.tile(3)->grab().toImage();
        const QImage term = f.tile(5)->grab().toImage();
        const QPoint badge(14 * web.devicePixelRatio(), (WindowCarousel::kTileSize - 14) * web.devicePixelRatio());
        QCOMPARE(web.pixelColor(badge), QColor(Qt::red));
        QCOMPARE(edit.pixelColor(badge), QColor(Qt::blue));
        QCOMPARE(term.pixelColor(badge), QColor(Qt::white));  // no icon: the picture alone

        // The last window of an application closes; one of it that opens later is asked about again.
        f.script.windows = {window(1, "org.web"), window(2, "org.web"), window(4, "org.web"), window(5, std::nullopt)};
        f.carousel->refresh();
        Fixture::settle();
        f.script.windows.push_back(window(7, "org.edit"));
        f.carousel->refresh();
        Fixture::settle();
        QCOMPARE(f.script.iconCalls, (std::vector<std::int64_t>{1, 3, 5, 7}));

        // Without window pictures the thumbnail is the icon: a new strip asks for no icons.
        f.script.available = false;
        f.script.iconCalls.clear();
        f.rebuild();
        QVERIFY(f.script.iconCalls.empty());
    }

    void hoverPreview_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("open");
        // Steps: "tile" / "card" = pointer enters, "-tile" / "-card" / "-strip" = pointer leaves, a number = ms
        // pass, "tap" = tile tapped, "scroll" = strip scrolled.
        QTest::newRow("not yet at 249 ms") << QStringList{"tile", "249"} << false;
        QTest::newRow("open at 250 ms") << QStringList{"tile", "250"} << true;
        QTest::newRow("left before the delay") << QStringList{"tile", "200", "-tile", "150"} << false;
        QTest::newRow("grace runs out") << QStringList{"tile", "250", "-tile", "150"} << false;
        QTest::newRow("still in grace") << QStringList{"tile", "250", "-tile", "149"} << true;
        QTest::newRow("onto the card in time") << QStringList{"tile", "250", "-tile", "140", "card", "500"} << true;
        QTest::newRow("leaving the card") << QStringList{"tile", "250", "-tile", "card", "-card"} << false;
        QTest::newRow("leaving the strip") << QStringList{"tile", "250", "-strip", "150"} << false;
        QTest::newRow("back on the tile") << QStringList{"tile", "250", "-tile", "100", "tile", "200"} << true;
        QTest::newRow("tap") << QStringList{"tile", "250", "tap"} << false;
        QTest::newRow("scroll") << QStringList{"tile", "250", "scroll"} << false;
    }
    void hoverPreview() {
        QFETCH(QStringList, steps);
        QFETCH(bool, open);
        Scripted s;
        for (int i = 1; i <= 20; ++i) s.windows.push_back(window(i, "org.app"));
        Fixture f(s);
        QWidget* tile = f.tile(1);
        for (const QString& step : steps) {
            bool number = false;
            const int ms = step.toInt(&number);
            if (number)
                f.wait(ms);
            else if (step == "tile")
                Fixture::enter(tile);
            else if (step == "-tile")
                Fixture::leave(tile);
            else if (step == "card")
                Fixture::enter(f.carousel->previewCard());
            else if (step == "-card")
                Fixture::leave(f.carousel->previewCard());
            else if (step == "-strip")
                Fixture::leave(f.carousel);
            else if (step == "tap")
                QTest::mouseClick(tile, Qt::LeftButton);
            else if (step == "scroll")
                f.carousel->findChild<QAbstractScrollArea*>("windowStrip")->horizontalScrollBar()->setValue(40);
        }
        QCOMPARE(f.carousel->previewCard() != nullptr, open);
        if (open) QCOMPARE(f.carousel->previewCard()->objectName(), QString("window_preview_card"));
    }

    void cardLeft_data() {
        QTest::addColumn<int>("tileX");
        QTest::addColumn<int>("overlayWidth");
        QTest::addColumn<int>("left");
        QTest::newRow("centred over the tile") << 300 << 800 << 300 + 28 - 150;
        QTest::newRow("near the left edge") << 10 << 800 << 8;
        QTest::newRow("near the right edge") << 740 << 800 << 800 - 300 - 8;
        QTest::newRow("exactly fits") << 150 << 316 << 8;
        QTest::newRow("narrower than the card") << 100 << 200 << 8;
    }
    void cardLeft() {
        QFETCH(int, tileX);
        QFETCH(int, overlayWidth);
        QFETCH(int, left);
        QCOMPARE(WindowCarousel::cardLeft(tileX, WindowCarousel::kTileSize, overlayWidth), left);
    }

    void cardSitsAboveItsTile() {
        Scripted s;
        s.windows = {window(1, "org.app", "Editor with a name far too long to fit on a single line of the card")};
        s.windows[0].title = "Funny cats compilation (2 hours) - YouTube - Chromium";
        s.thumbs = {{1, png(1000, 601)}};
        Fixture f(s);
        QTest::mouseClick(f.tile(1), Qt::LeftButton);
        Fixture::enter(f.tile(1));
        f.wait(250);
        QWidget* card = f.carousel->previewCard();
        QVERIFY(card);
        const QPoint tileAt = f.tile(1)->mapTo(&f.root, QPoint(0, 0));
        QCOMPARE(card->parentWidget(), &f.root);
        QCOMPARE(card->width(), 300);
        QCOMPARE(card->x(), 8);  // the tile is at the far left
        QCOMPARE(card->geometry().bottom() + 1, tileAt.y() - 8);
        auto* name = card->findChild<QLabel*>("previewName");
        QVERIFY(name->text().endsWith(QChar(0x2026)));
        QCOMPARE(card->findChild<QWidget*>("previewPicture")->size(), QSize(280, 168));
        card->grab().save(QDir::temp().filePath("carousel-preview-card.png"));
        f.root.grab().save(QDir::temp().filePath("carousel-strip.png"));
    }

    // The card names the window's application and, under it, the window's title on one line, cut to the card's
    // width: the way to tell apart three windows of one browser. No title, no line.
    void cardShowsTheTitle_data() {
        QTest::addColumn<std::optional<std::string>>("title");
        QTest::addColumn<bool>("withIcon");
        QTest::addColumn<QString>("shown");  // the title line's text, empty: no line
        const std::string longTitle = "Quarterly report draft, second revision with comments from everyone - Docs";
        QTest::newRow("title") << std::optional<std::string>("Inbox (3) - Mail") << true << "Inbox (3) - Mail";
        QTest::newRow("long title") << std::optional(longTitle) << false << QString::fromStdString(longTitle);
        QTest::newRow("no title") << std::optional<std::string>() << true << QString();
        QTest::newRow("empty title") << std::optional<std::string>("") << false << QString();
        QTest::newRow("markup title") << std::optional<std::string>("<b>Bold</b> &amp; <i>tab</i>") << true
                                      << "<b>Bold</b> &amp; <i>tab</i>";
    }
    void cardShowsTheTitle() {
        QFETCH(std::optional<std::string>, title);
        QFETCH(bool, withIcon);
        QFETCH(QString, shown);
        Scripted s;
        s.windows = {window(1, "org.browser", "Chromium"), window(2, "org.browser", "Chromium")};
        s.windows[0].title = title;
        s.windows[1].title = "Another tab";
        s.thumbs = {{1, png(800, 500, Qt::white)}};
        if (withIcon) s.icons[1] = png(64, 64, Qt::red);
        Fixture f(s);
        Fixture::enter(f.tile(1));
        f.wait(250);
        QWidget* card = f.carousel->previewCard();
        QVERIFY(card);
        QCOMPARE(card->findChild<QLabel*>("previewName")->text(), QStringLiteral("Chromium"));
        QCOMPARE(card->findChild<QLabel*>("previewIcon") != nullptr, withIcon);
        auto* line = card->findChild<ElidedLabel*>("previewTitle");
        QCOMPARE(line != nullptr, !shown.isEmpty());
        if (line) {
            QCOMPARE(line->fullText(), shown);
            QCOMPARE(line->textFormat(), Qt::PlainText);
            QCOMPARE(line->height(), line->fontMetrics().height());
            QVERIFY(line->geometry().right() < card->width() - WindowPreviewCard::kPadding);
            QVERIFY(line->mapTo(card, QPoint(0, 0)).y() >
                    card->findChild<QLabel*>("previewName")->mapTo(card, QPoint(0, 0)).y());
        }
        // The tile speaks the title too, for whoever cannot see the card.
        QCOMPARE(f.tile(1)->accessibleName(),
                 shown.isEmpty() ? QStringLiteral("Chromium") : QStringLiteral("Chromium \u2014 ") + shown);
        if (const QString folder = qEnvironmentVariable("PESTREL_SCREENSHOT_DIR"); !folder.isEmpty())
            f.root.grab().save(folder + "/carousel-card-" + QTest::currentDataTag() + ".png");
    }

    void permissionFlows_data() {
        QTest::addColumn<bool>("available");
        QTest::addColumn<bool>("flag");
        QTest::addColumn<bool>("grant");
        QTest::addColumn<QString>("before");  // the control's text, empty: no control
        QTest::addColumn<QString>("after");   // after the user asks
        const QString enable = "Enable window previews";
        const QString restart = "Granted \u2014 restart to load previews";
        QTest::newRow("never asked, not granted") << false << false << false << enable << restart;
        QTest::newRow("never asked, granted") << false << false << true << enable << QString();
        QTest::newRow("asked before, still not effective") << false << true << false << restart << restart;
        QTest::newRow("asked before, granted now") << false << true << true << restart << QString();
        QTest::newRow("already available") << true << false << true << QString() << QString();
    }
    void permissionFlows() {
        QFETCH(bool, available);
        QFETCH(bool, flag);
        QFETCH(bool, grant);
        QFETCH(QString, before);
        QFETCH(QString, after);
        Scripted s;
        s.windows = {window(1, "org.app")};
        s.available = available;
        s.grantOnRequest = grant;
        Fixture f(s, flag);
        QWidget* chip = f.carousel->findChild<QWidget*>("enablePreviews");
        QCOMPARE(chip->isVisible(), !before.isEmpty());
        if (!before.isEmpty())
            QVERIFY2(Fixture::texts(chip).contains(before), qPrintable(Fixture::texts(chip).join('|')));
        if (before.isEmpty()) return;

        const int listed = f.script.listCalls;
        const QString button = before.startsWith("Enable") ? before : QString("Try again");
        for (QAbstractButton* b : chip->findChildren<QAbstractButton*>()) {
            if (b->text() == button) QTest::mouseClick(b, Qt::LeftButton);
        }
        Fixture::settle();
        QCOMPARE(f.accessAsked, 1);
        QCOMPARE(f.script.requestCalls, 1);
        QCOMPARE(chip->isVisible(), !after.isEmpty());
        if (!after.isEmpty()) QVERIFY(Fixture::texts(chip).contains(after));
        QCOMPARE(f.script.listCalls, listed + (grant ? 1 : 0));

        // A carousel built for the next session remembers through the settings flag.
        f.rebuild();
        chip = f.carousel->findChild<QWidget*>("enablePreviews");
        QCOMPARE(chip->isVisible(), !after.isEmpty());
        if (!after.isEmpty()) QVERIFY(Fixture::texts(chip).contains(after));
    }

    void cardOffersPreviewsWhenUnavailable() {
        Scripted s;
        s.windows = {window(1, "org.app", "Mail")};
        s.available = false;
        Fixture f(s);
        Fixture::enter(f.tile(1));
        f.wait(250);
        QWidget* card = f.carousel->previewCard();
        QVERIFY(card);
        QVERIFY(Fixture::texts(card).contains("Enable window previews"));
        QVERIFY(!card->findChild<QWidget*>("previewPicture"));
        for (QAbstractButton* b : card->findChildren<QAbstractButton*>()) {
            if (b->text() == "Enable window previews") QTest::mouseClick(b, Qt::LeftButton);
        }
        Fixture::settle();
        card = f.carousel->previewCard();
        QVERIFY(card);
        QVERIFY(Fixture::texts(card).contains("Granted \u2014 restart Pestrel to load previews"));
        QVERIFY(Fixture::texts(card).contains("Try again"));
    }

    // Where the host cannot see the session's windows: one line says so (with what would help for whoever asks),
    // no tiles, no hint, no preview offer, no thumbnails asked for; the selection stays empty. An older host that
    // knows no such question keeps today's strip.
    void watchingUnavailable_data() {
        QTest::addColumn<bool>("watching");
        QTest::addColumn<bool>("olderHost");
        QTest::newRow("host cannot watch") << false << false;
        QTest::newRow("host watches") << true << false;
        QTest::newRow("older host") << true << true;
    }

    void watchingUnavailable() {
        QFETCH(bool, watching);
        QFETCH(bool, olderHost);
        Scripted s;
        s.windows = {window(1, "org.xwayland.app"), window(2, "org.other")};
        s.available = false;  // and previews not permitted either
        s.watching = watching;
        s.olderHost = olderHost;
        Fixture f(s);
        const QStringList shown = Fixture::texts(f.carousel);
        QCOMPARE(f.carousel->watchingAvailable(), watching);
        QCOMPARE(shown.contains(WindowCarousel::kWatchingUnavailable), !watching);
        QCOMPARE(shown.contains("Tap the windows that count as focus"), watching);
        QCOMPARE(shown.contains("Enable window previews"), watching);
        QCOMPARE(f.tileIds(), watching ? (std::vector<std::int64_t>{1, 2}) : std::vector<std::int64_t>{});
        QCOMPARE(f.script.thumbCalls.empty(), !watching);
        QCOMPARE(f.carousel->findChild<QAbstractButton*>("refreshWindows")->isVisible(), watching);
        if (!watching) {
            QWidget* line = f.carousel->findChild<QWidget*>("watchingUnavailable");
            QCOMPARE(line->toolTip(), QString::fromUtf8(WindowCarousel::kWatchingUnavailableHelp));
            // One line: it keeps its height whatever the width.
            f.root.resize(360, 420);
            Fixture::settle();
            QVERIFY(line->height() <= line->fontMetrics().height() + 8);
            if (const QString folder = qEnvironmentVariable("PESTREL_SCREENSHOT_DIR"); !folder.isEmpty()) {
                f.root.grab().save(folder + "/carousel-watching-unavailable.png");
            }
            QVERIFY(f.monitor->selectedWindows().empty());
        }
    }

    // A desktop whose watching the user can turn on (GNOME's extension installed but off): the strip says so under
    // the limit line and offers the button, which turns it on once and brings the tiles; where only a new log-in
    // helps (or turning on did not take), it says that and offers nothing to press.
    void turnOnWatchingFromTheStrip_data() {
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("turnOnWorks");
        QTest::addColumn<bool>("watchingAfter");
        QTest::newRow("turn on") << int(WatchingSetupInfo::Step::turnOn) << true << true;
        QTest::newRow("turning on does not take") << int(WatchingSetupInfo::Step::turnOn) << false << false;
        QTest::newRow("log out") << int(WatchingSetupInfo::Step::logOut) << true << false;
    }

    void turnOnWatchingFromTheStrip() {
        QFETCH(int, step);
        QFETCH(bool, turnOnWorks);
        QFETCH(bool, watchingAfter);
        Scripted s;
        s.windows = {window(1, "org.app"), window(2, "org.other")};
        s.watching = false;
        s.setup = {WatchingSetupInfo::Step(step), "Pestrel's GNOME Shell extension is off"};
        s.turnOnWorks = turnOnWorks;
        Fixture f(s);
        QVERIFY(Fixture::texts(f.carousel).contains(WindowCarousel::kWatchingUnavailable));
        QVERIFY(Fixture::texts(f.carousel).contains("Pestrel's GNOME Shell extension is off"));
        auto* button = f.carousel->findChild<PrimaryButton*>();
        QCOMPARE(button != nullptr, step == int(WatchingSetupInfo::Step::turnOn));
        if (const QString folder = qEnvironmentVariable("PESTREL_SHOT_DIR"); !folder.isEmpty() && button) {
            f.root.grab().save(folder + "/carousel-turn-on-watching.png");
        }
        if (button) {
            QCOMPARE(button->text(), QStringLiteral("Turn on window watching"));
            button->click();
            Fixture::settle();
            QCOMPARE(f.script.turnOnCalls, 1);
        }
        QCOMPARE(f.carousel->watchingAvailable(), watchingAfter);
        QCOMPARE(f.tileIds(), watchingAfter ? (std::vector<std::int64_t>{1, 2}) : std::vector<std::int64_t>{});
        QCOMPARE(f.carousel->findChild<QWidget*>("watchingSetup")->isVisible(), !watchingAfter);
    }

    // Where thumbnails can only be application icons, nothing is said about permissions: no offer above the
    // tiles, and the preview card shows the icon the host sends.
    void iconsOnlyOfferNothing() {
        Scripted s;
        s.windows = {window(1, "org.app")};
        s.thumbs[1] = png(128, 128);
        s.available = false;
        s.requestable = false;
        Fixture f(s, true);  // even after an earlier request for the permission
        QVERIFY(!Fixture::texts(f.carousel).contains("Enable window previews"));
        QVERIFY(!Fixture::texts(f.carousel).contains("Granted \u2014 restart to load previews"));
        Fixture::enter(f.tile(1));
        f.wait(250);
        QWidget* card = f.carousel->previewCard();
        QVERIFY(card);
        QVERIFY(card->findChild<QWidget*>("previewPicture"));
        QVERIFY(!Fixture::texts(card).contains("Enable window previews"));
        QCOMPARE(f.script.requestCalls, 0);
    }

    void closedCarouselDropsLateAnswers() {
        Scripted s;
        s.windows = {window(1, "org.app")};
        Fixture f(s);
        Fixture::enter(f.tile(1));
        f.wait(250);
        QVERIFY(f.carousel->previewCard());
        QPointer<QWidget> card = f.carousel->previewCard();
        f.carousel->refresh();  // answered after the carousel is gone
        delete f.carousel;
        f.carousel = nullptr;
        Fixture::settle();
        QVERIFY(card.isNull());
        QCOMPARE(f.clock.pendingTimers(), 0);
    }
};

QTEST_MAIN(TestWindowCarousel)
#include "tst_window_carousel.moc"
