// The shared look rendered offscreen: the controls' colours in each state, keyboard use, the mode badges, the
// selection frame, the motion rule, tabular figures, shortened labels and the swipe-to-delete background.

#include <QAccessible>
#include <QDir>
#include <QFontInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "ui/style/controls.h"
#include "ui/style/display_text.h"
#include "ui/style/fonts.h"
#include "ui/style/icons.h"
#include "ui/style/labels.h"
#include "ui/style/motion.h"
#include "ui/style/selection_border.h"
#include "ui/style/swipe_delete.h"
#include "ui/style/tabular_figures.h"
#include "ui/style/theme.h"

using namespace pestrel;

namespace {

// The values double as indices into the names array in activation_data and travel through test
// rows as int, so the order Primary, Secondary, Destructive has to stay in step with that array.
enum Kind { Primary, Secondary, Destructive };

// An empty action is how the rows ask for a disabled button: buttonLooks and activation pass an
// empty std::function exactly when they expect isEnabled() to be false.
std::unique_ptr<Control> makeButton(Kind kind, const QString& label, std::function<void()> action) {
    switch (kind) {
    case Primary: return std::make_unique<PrimaryButton>(label, std::move(action));
    case Secondary: return std::make_unique<SecondaryButton>(label, std::move(action));
    case Destructive: return std::make_unique<DestructiveButton>(label, std::move(action));
    }
    // Reached only for an int outside the three enumerators, which no row builds; callers use the
    // result without a null check.
    return nullptr;
}

// `top` at its own opacity over the opaque `bottom`.
QColor over(const QColor& top, const QColor& bottom) {
    // Straight alpha compositing per channel, with the result always opaque. For example, a
    // channel of 1.0 at opacity 0.35 over a channel of 0.0 gives 1.0 * 0.35 + 0.0 * 0.65 = 0.35,
    // which is about 89 of 255.
    const qreal a = top.alphaF();
    return QColor::fromRgbF(top.redF() * a + bottom.redF() * (1 - a), top.greenF() * a + bottom.greenF() * (1 - a),
                            top.blueF() * a + bottom.blueF() * (1 - a));
}

// The colour is taken by value, so the caller's colour keeps its alpha. The opacity replaces any
// alpha already there instead of multiplying it.
QColor alpha(QColor color, qreal opacity) {
    color.setAlphaF(opacity);
    return color;
}

// Only red, green and blue are compared, and alpha is ignored. Each channel must be within the
// tolerance on its own, so (100, 100, 100) matches (103, 97, 100) but not (104, 100, 100). The
// slack absorbs rounding from blending translucent fills.
bool near(const QColor& a, const QColor& b, int tolerance = 3) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Both colours are written as #rrggbb names, so a failed pixel check reports what was drawn next
// to what was expected.
QByteArray describe(const QColor& actual, const QColor& expected) {
    return QStringLiteral("got %1, expected %2").arg(actual.name(), expected.name()).toUtf8();
}

// Whether any pixel inside `area` of `image` is `color`.
bool contains(const QImage& image, const QRect& area, const QColor& color) {
    // Both bounds of the area are inclusive. The scan stops at the first match, uses a tighter
    // tolerance of 2, and an empty area returns false.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (near(image.pixelColor(x, y), color, 2)) return true;
    return false;
}

// A window painted in the screen background that holds the controls under test, so that translucent fills show
// over the colour they are meant to be seen on.
class Stage final : public QWidget {
public:
    // The window colour is filled automatically, so every grab has the theme background behind the
    // controls. That is the colour the over() expectations in the rows are built on.
    Stage() {
        QPalette p = palette();
        p.setColor(QPalette::Window, Theme::background);
        setPalette(p);
        setAutoFillBackground(true);
        resize(420, 160);
    }
    // `widget` at (20, 20) in its preferred size; the stage shows and takes it.
    template <typename W>
    W* place(std::unique_ptr<W> widget) {
        // The unique_ptr gives up ownership to the Qt parent, which deletes the widget with the
        // stage. The returned pointer is valid only as long as the stage is.
        W* raw = widget.release();
        raw->setParent(this);
        raw->move(20, 20);
        // No layout sizes the child, so it gets its size hint here. The minimum-size check and the
        // fixed pixel offsets in the tests rely on this size.
        raw->resize(raw->sizeHint());
        raw->show();
        return raw;
    }
    // Grabs the stage over the widget's rectangle, in stage coordinates because the widget is the
    // stage's child. Pixel (0, 0) of the result is the widget's top-left corner, composed over the
    // stage background.
    QImage shot(const QWidget* widget) { return grab(widget->geometry()).toImage(); }
};

}  // namespace

// Each slot builds its own Stage. Only the animation query is shared across slots, and cleanup
// puts it back after every test.
class TestStyle final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // Every display family must register here, so that the later QFontInfo family checks fail
        // at this point instead of quietly matching a fallback font.
        const QStringList families = registerAppFonts(QStringLiteral(PESTREL_FONT_SOURCE_DIR));
        for (const DisplayFont& font : kDisplayFonts)
            QVERIFY2(families.contains(QLatin1String(font.family)), font.family);
        // A query that returns false means animations are on. This is the default every test
        // starts from.
        setAnimationsOffQuery([] { return false; });
    }

    void cleanup() {
        // selectionBorder and motionDuration replace the query, so it is reset after each test to
        // keep their choice from leaking into the next one.
        setAnimationsOffQuery([] { return false; });
    }

    // Edge (left edge, middle row), fill just inside it, and whether the label colour appears.
    void buttonLooks_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<QColor>("edge");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QColor>("text");

        // Disabled expectations are composites over the background. For a channel where the accent
        // is 255 and the background is 0, the primary disabled fill is 0.35 * 255 ≈ 89. Its label
        // is onAccent at 0.6 over that composite, not over the bare background.
        const QColor bg = Theme::background;
        const QColor accent = Theme::accent;
        const QColor raised = Theme::surfaceRaised;
        QTest::newRow("primary enabled") << int(Primary) << true << false << accent << accent << Theme::onAccent;
        QTest::newRow("primary disabled")
            << int(Primary) << false << false << over(alpha(accent, 0.35), bg) << over(alpha(accent, 0.35), bg)
            << over(alpha(Theme::onAccent, 0.6), over(alpha(accent, 0.35), bg));
        // The ring is amber like the fill; the dark hairline inside it is what shows.
        QTest::newRow("primary focused") << int(Primary) << true << true << accent << Theme::onAccent
                                         << Theme::onAccent;
        QTest::newRow("secondary enabled") << int(Secondary) << true << false << raised << raised << Theme::textPrimary;
        QTest::newRow("secondary disabled")
            << int(Secondary) << false << false << over(alpha(raised, 0.5), bg) << over(alpha(raised, 0.5), bg)
            << over(alpha(Theme::textPrimary, 0.4), over(alpha(raised, 0.5), bg));
        // On secondary and destructive buttons, focus replaces only the edge with the accent. Fill
        // and label keep their unfocused colours.
        QTest::newRow("secondary focused") << int(Secondary) << true << true << accent << raised << Theme::textPrimary;
        // A destructive button has no fill of its own: the background shows inside a danger
        // outline, and the label is drawn in danger.
        QTest::newRow("destructive enabled")
            << int(Destructive) << true << false << Theme::danger << bg << Theme::danger;
        // When disabled, the destructive outline stays at full danger. Only the label fades to 40
        // % over the background.
        QTest::newRow("destructive disabled")
            << int(Destructive) << false << false << Theme::danger << bg << over(alpha(Theme::danger, 0.4), bg);
        QTest::newRow("destructive focused") << int(Destructive) << true << true << accent << bg << Theme::danger;
    }

    void buttonLooks() {
        QFETCH(int, kind);
        QFETCH(bool, enabled);
        QFETCH(bool, focused);
        QFETCH(QColor, edge);
        QFETCH(QColor, fill);
        QFETCH(QColor, text);

        Stage stage;
        // Enabled rows pass a no-op action and disabled rows pass an empty one; makeButton
        // forwards it unchanged.
        auto* button =
            stage.place(makeButton(Kind(kind), QStringLiteral("Start"), enabled ? [] {} : std::function<void()>()));
        stage.show();
        QVERIFY(QTest::qWaitForWindowExposed(&stage));
        // Focus comes from a Tab key press, so the button holds keyboard focus, which is the state
        // the ring rows expect.
        if (focused) {
            stage.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&stage));
            QTest::keyClick(&stage, Qt::Key_Tab);
            QTRY_VERIFY(button->hasFocus());
        } else if (enabled) {
            // The window gives its only control the focus on activation; without keyboard use no ring shows.
            stage.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&stage));
            QVERIFY(button->hasFocus());
            // The click lands on bare stage above and left of the button, which sits at (20, 20).
            // After it, the rows expect no accent at the edge.
            QTest::mouseClick(&stage, Qt::LeftButton, {}, QPoint(5, 5));
        }
        QCOMPARE(button->isEnabled(), enabled);
        // Every kind, in every state, is at least 64 by 40 pixels.
        QVERIFY(button->width() >= 64 && button->height() >= 40);

        const QImage image = stage.shot(button);
        const int mid = image.height() / 2;
        // Column 0 is the outer edge. Column 2 lies just inside it; in the primary focused row
        // that column is the dark hairline inside the ring, not the fill.
        QVERIFY2(near(image.pixelColor(0, mid), edge), describe(image.pixelColor(0, mid), edge));
        QVERIFY2(near(image.pixelColor(2, mid), fill), describe(image.pixelColor(2, mid), fill));
        // The search area is inset 16 pixels across and 8 pixels down, to stay clear of edge and
        // ring. Without the inset, a destructive button's danger outline would satisfy its danger
        // label check.
        QVERIFY2(contains(image, image.rect().adjusted(16, 8, -16, -8), text), "label colour not drawn");
    }

    // Focus leaving a destructive button gives back its red outline.
    void destructiveOutlineReturns() {
        Stage stage;
        auto* button = stage.place(std::make_unique<DestructiveButton>(QStringLiteral("Delete"), [] {}));
        auto* other = stage.place(std::make_unique<SecondaryButton>(QStringLiteral("Other"), [] {}));
        // The second button is moved below the first so the two do not overlap and each grab holds
        // only one control.
        other->move(20, 100);
        stage.show();
        stage.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&stage));
        // TabFocusReason makes this count as keyboard focus, so the ring shows in place of the red
        // outline.
        button->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(button->hasFocus());
        QVERIFY(near(stage.shot(button).pixelColor(0, button->height() / 2), Theme::accent));
        QTest::keyClick(&stage, Qt::Key_Tab);
        QTRY_VERIFY(other->hasFocus());
        // The ring now belongs to the other button, which proves focus really moved before the
        // first button is checked again.
        QVERIFY(near(stage.shot(other).pixelColor(0, other->height() / 2), Theme::accent));
        const QImage image = stage.shot(button);
        QVERIFY2(near(image.pixelColor(0, image.height() / 2), Theme::danger),
                 describe(image.pixelColor(0, image.height() / 2), Theme::danger));
        // Column 1 is background, which shows the red outline is one pixel wide with nothing
        // inside it, unlike the ring.
        QVERIFY(near(image.pixelColor(1, image.height() / 2), Theme::background));
    }

    // Mouse and keyboard reach the action of an enabled button exactly once; a disabled button ignores both.
    void activation_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("enabled");
        for (Kind kind : {Primary, Secondary, Destructive}) {
            // Indexed by the Kind values, so the row names read "primary enabled", "primary
            // disabled" and so on.
            const char* names[] = {"primary", "secondary", "destructive"};
            QTest::addRow("%s enabled", names[kind]) << int(kind) << true;
            QTest::addRow("%s disabled", names[kind]) << int(kind) << false;
        }
    }

    void activation() {
        QFETCH(int, kind);
        QFETCH(bool, enabled);
        int presses = 0;
        Stage stage;
        auto* button = stage.place(makeButton(Kind(kind), QStringLiteral("Go"),
                                              enabled ? [&presses] { ++presses; } : std::function<void()>()));
        stage.show();
        stage.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&stage));
        button->setFocus(Qt::TabFocusReason);

        QTest::mouseClick(button, Qt::LeftButton);
        // One mouse click yields exactly one activation, or none for a disabled button.
        QCOMPARE(presses, enabled ? 1 : 0);
        for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) QTest::keyClick(button, key);
        // Space, Return and Enter each add one, so 1 + 3 = 4. QTRY_COMPARE polls until its
        // timeout, so an activation that comes after the key events return is still counted, and a
        // fifth activation would fail.
        QTRY_COMPARE(presses, enabled ? 4 : 0);

        // The button is exposed to accessibility as a Button named by its label.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::Button);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Go"));
    }

    // The row is 600 pixels wide. The primary button with expand set takes what the destructive
    // button leaves, which is more than 400. The destructive button stays at its size hint even
    // though the layout has room to give it.
    void expandAndNeverStretch() {
        QWidget row;
        auto* layout = new QHBoxLayout(&row);
        auto* primary = new PrimaryButton(QStringLiteral("Start"), [] {});
        primary->setExpand(true);
        auto* destructive = new DestructiveButton(QStringLiteral("Delete"), [] {});
        layout->addWidget(primary);
        layout->addWidget(destructive);
        row.resize(600, 80);
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        QVERIFY(primary->width() > 400);
        QCOMPARE(destructive->width(), destructive->sizeHint().width());
    }

    // Each mode's badge: fill at 15 %, a hairline of the mode colour, the label, the typeface.
    void modeBadge_data() {
        // Each row fixes the theme colour, the badge text and the resolved font family for one
        // mode.
        QTest::addColumn<FeedbackMode>("mode");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("family");
        QTest::newRow("taunt") << FeedbackMode::taunt << QColor(0xFF6B4A) << "TAUNT"
                               << "Passion One";
        QTest::newRow("encourage") << FeedbackMode::encourage << QColor(0x58B7FF) << "ENCOURAGE"
                                   << "Fredoka";
        QTest::newRow("drill") << FeedbackMode::drill << QColor(0xA3B18A) << "DRILL"
                               << "Big Shoulders Stencil";
        // Shares the taunt typeface but not its colour or label.
        QTest::newRow("explicit") << FeedbackMode::explicit_ << QColor(0xC2255C) << "EXPLICIT"
                                  << "Passion One";
    }

    void modeBadge() {
        QFETCH(FeedbackMode, mode);
        QFETCH(QColor, color);
        QFETCH(QString, label);
        QFETCH(QString, family);

        // The theme colour is checked before anything is drawn, so a failed pixel check below
        // points at the drawing and not at the palette.
        QCOMPARE(Theme::modeColor(mode), color);
        Stage stage;
        auto* badge = stage.place(std::make_unique<ModeBadge>(mode));
        stage.show();
        QVERIFY(QTest::qWaitForWindowExposed(&stage));
        QCOMPARE(badge->text(), label);
        // QFontInfo reports the family actually matched. A badge that fell back to another font
        // fails here even if it asked for the right name.
        QCOMPARE(QFontInfo(badge->font()).family(), family);
        QCOMPARE(badge->font().weight(), QFont::Bold);
        // The countdown figures for a mode use the same typeface as that mode's badge.
        QCOMPARE(QFontInfo(countdownFigures(mode).font).family(), family);

        const QImage image = stage.shot(badge);
        // Down the middle column, row 0 is the mode-colour hairline and row 1 is the fill: the
        // mode colour at 15 % over the background.
        const int mid = image.width() / 2;
        QVERIFY2(near(image.pixelColor(mid, 0), color), describe(image.pixelColor(mid, 0), color));
        const QColor fill = over(alpha(color, 0.15), Theme::background);
        QVERIFY2(near(image.pixelColor(mid, 1), fill), describe(image.pixelColor(mid, 1), fill));
        // The label is found in the mode colour inside an inset of 8 by 2 pixels, clear of the
        // hairline.
        QVERIFY2(contains(image, image.rect().adjusted(8, 2, -8, -2), color), "label not in the mode colour");
    }

    // An inert badge lets clicks through to what lies beneath and takes no focus; a tappable one is a button.
    void badgeTap() {
        int taps = 0;
        Stage stage;
        // A badge built without an action is the inert kind. The one given an action below is the
        // tappable kind.
        auto* inert = stage.place(std::make_unique<ModeBadge>(FeedbackMode::drill));
        auto* tappable = stage.place(std::make_unique<ModeBadge>(FeedbackMode::taunt, [&taps] { ++taps; }));
        // The tappable badge is moved below the inert one so a click on it cannot land on the
        // inert badge.
        tappable->move(20, 80);
        stage.show();
        QVERIFY(QTest::qWaitForWindowExposed(&stage));
        QCOMPARE(inert->focusPolicy(), Qt::NoFocus);
        QVERIFY(inert->testAttribute(Qt::WA_TransparentForMouseEvents));
        // Clicks pass through because of the attribute, not because the badge is disabled; the
        // inert badge stays enabled.
        QVERIFY(inert->isEnabled());
        QTest::mouseClick(tappable, Qt::LeftButton);
        QCOMPARE(taps, 1);
        // Changing the mode on a live badge updates its text and font in place.
        tappable->setMode(FeedbackMode::encourage);
        QCOMPARE(tappable->text(), QStringLiteral("ENCOURAGE"));
        QCOMPARE(QFontInfo(tappable->font()).family(), QStringLiteral("Fredoka"));
    }

    // With animations off the frame switches at once; with them on it eases in and ends fully amber.
    void selectionBorder_data() {
        QTest::addColumn<bool>("animationsOff");
        QTest::newRow("animations off") << true;
        QTest::newRow("animations on") << false;
    }

    void selectionBorder() {
        QFETCH(bool, animationsOff);
        // The query is captured per row. cleanup restores the default afterwards.
        setAnimationsOffQuery([animationsOff] { return animationsOff; });
        Stage stage;
        // The child gets the surface colour so it can be told apart from the stage background in
        // the pixel checks.
        auto* content = new QLabel(QStringLiteral("window"));
        content->setAutoFillBackground(true);
        QPalette p = content->palette();
        p.setColor(QPalette::Window, Theme::surface);
        content->setPalette(p);
        auto* frame = stage.place(std::make_unique<SelectionBorder>(content, false, 12));
        frame->resize(160, 100);
        stage.show();
        QVERIFY(QTest::qWaitForWindowExposed(&stage));

        // Each call grabs afresh, so it sees whatever has been painted since the last check.
        auto edge = [&] { return stage.shot(frame).pixelColor(0, frame->height() / 2); };
        // Unselected, no border is drawn, and the stage background shows at the frame's left edge.
        QVERIFY(near(edge(), Theme::background));
        // Inside the border the child shows; its corner is cut to the curve.
        QVERIFY(near(stage.shot(frame).pixelColor(frame->width() / 2, frame->height() / 2), Theme::surface));
        QVERIFY(near(stage.shot(frame).pixelColor(2, 2), Theme::background));

        // With animations off, the change is complete as soon as the setter returns. With
        // animations on, the first branch's exact comparison would fail.
        frame->setSelected(true);
        if (animationsOff) {
            QCOMPARE(frame->borderColor(), Theme::accent);
            QVERIFY2(near(edge(), Theme::accent), describe(edge(), Theme::accent));
        } else {
            // Right after the change the colour is still partly transparent, which proves the
            // border eases in and does not jump.
            QVERIFY(frame->borderColor().alpha() < 255);
            QTRY_COMPARE(frame->borderColor(), Theme::accent);
            QVERIFY(near(edge(), Theme::accent));
        }
        frame->setSelected(false);
        // QTRY passes at once when animations are off and waits out the fade when they are on.
        QTRY_COMPARE(frame->borderColor().alpha(), 0);
        QVERIFY(near(edge(), Theme::background));
    }

    // The desktop's animation switch as GTK keeps it: the GTK 4 file wins over the GTK 3 one.
    void motionDuration_data() {
        // Each column is the value written as gtk-enable-animations. A null QString means no
        // settings file is written for that GTK version.
        QTest::addColumn<QString>("gtk4");
        QTest::addColumn<QString>("gtk3");
        QTest::addColumn<int>("ms");
        // With no file, with a value that cannot be read, and with an explicit "true", motion
        // stays at 200 ms. A "false" or "0" turns it off entirely.
        QTest::newRow("no setting") << QString() << QString() << 200;
        QTest::newRow("gtk3 off") << QString() << "false" << 0;
        QTest::newRow("gtk3 off as 0") << QString() << "0" << 0;
        QTest::newRow("gtk3 on") << QString() << "true" << 200;
        QTest::newRow("gtk4 on over gtk3 off") << "true"
                                               << "false" << 200;
        QTest::newRow("gtk4 off") << "false" << QString() << 0;
        QTest::newRow("unreadable value") << QString() << "maybe" << 200;
    }

    void motionDuration() {
        QFETCH(QString, gtk4);
        QFETCH(QString, gtk3);
        QFETCH(int, ms);
        // The temporary directory stands in as XDG_CONFIG_HOME and is removed when the test ends.
        QTemporaryDir config;
        for (const auto& [dir, value] :
             {std::pair{QStringLiteral("gtk-4.0"), gtk4}, std::pair{QStringLiteral("gtk-3.0"), gtk3}}) {
            // isNull and not isEmpty: only the QString() rows skip the file.
            if (value.isNull()) continue;
            QVERIFY(QDir(config.path()).mkpath(dir));
            QFile file(config.filePath(dir + "/settings.ini"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[Settings]\ngtk-theme-name=Adwaita\ngtk-enable-animations=" + value.toUtf8() + "\n");
        }
        const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        // An empty query leaves the answer to the desktop settings written above.
        setAnimationsOffQuery({});
        const auto duration = motionDurationFor(nullptr);
        // The environment is restored before the comparison, because a failing QCOMPARE returns at
        // once and would otherwise leave later tests reading the temporary directory.
        qputenv("XDG_CONFIG_HOME", saved);
        QCOMPARE(duration.count(), ms);
    }

    // Digits take equal cells, so a running countdown never shifts sideways.
    void countdownDigits() {
        TabularFigures style = countdownFigures(FeedbackMode::encourage);
        QCOMPARE(style.color, Theme::accent);
        QCOMPARE(style.font.weight(), QFont::Bold);
        // At 96 pixels, any difference between digit widths would show up as whole pixels of
        // advance.
        style.font.setPixelSize(96);
        // Every string with five characters in the same shape must advance exactly as far as
        // "00:00". A narrow "1" or a wide "8" would change that.
        const qreal width = style.advance(QStringLiteral("00:00"));
        for (const char* text : {"11:11", "18:41", "99:99", "07:10"})
            QCOMPARE(style.advance(QString::fromLatin1(text)), width);
        // A lone "1" still takes at least the natural width of a "0", so a narrow digit gets a
        // full cell.
        QVERIFY(style.advance(QStringLiteral("1")) >= QFontMetricsF(style.font).horizontalAdvance(QLatin1Char('0')));

        // A "1" and an "8" drawn in the same cell share its centre.
        auto centreOf = [&](const QString& digit) {
            // The image is two pixels wider than the cell on each side. The digit is drawn from x
            // = 2 with its baseline at y = 110 of 130.
            QImage image(int(style.digitCellWidth()) + 4, 130, QImage::Format_ARGB32);
            // The background is black, and pixels with red above 128 are taken as ink, so the
            // extent found is the drawn digit alone.
            image.fill(Qt::black);
            QPainter painter(&image);
            style.draw(painter, QPointF(2, 110), digit);
            painter.end();
            // These are sentinels. If nothing is drawn, the centre comes out as (width - 1) / 2
            // and the two digits still compare equal.
            int left = image.width(), right = -1;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (image.pixelColor(x, y).red() > 128) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                    }
            // The midpoint of the digit's horizontal ink extent. The two centres must agree within
            // 2 pixels.
            return (left + right) / 2.0;
        };
        QVERIFY(std::abs(centreOf(QStringLiteral("1")) - centreOf(QStringLiteral("8"))) <= 2);
    }

    void shortenedNames_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // The ellipsis is a single UTF-16 unit, so a cut text is at most the limit long: limit - 1
        // kept units plus the ellipsis.
        const QString ellipsis(QChar(0x2026));
        // The emoji is written as a UTF-8 escape and is stored as a surrogate pair.
        const QString face = QString::fromUtf8("\U0001F600");  // two UTF-16 units
        QTest::newRow("short") << QStringLiteral("Deep work") << QStringLiteral("Deep work");
        QTest::newRow("exactly the limit") << QString(kDisplayLimit, u'a') << QString(kDisplayLimit, u'a');
        QTest::newRow("one over") << QString(kDisplayLimit + 1, u'a') << QString(kDisplayLimit - 1, u'a') + ellipsis;
        // The cut would fall between the two halves of the last character kept: it goes whole.
        QTest::newRow("surrogate pair at the cut") << QString(kDisplayLimit - 2, u'a') + face + QStringLiteral("tail")
                                                   << QString(kDisplayLimit - 2, u'a') + ellipsis;
        // Even very long input yields the same limit - 1 characters plus the ellipsis.
        QTest::newRow("five million characters")
            << QString(5'000'000, u'N') << QString(kDisplayLimit - 1, u'N') + ellipsis;
    }

    // A label shows at most the display limit and keeps the whole text for its tooltip.
    void shortenedNames() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(shortenedForDisplay(text), shown);
        ElidedLabel label(text);
        // The label shows the shortened text but keeps the original unchanged.
        QCOMPARE(label.fullText(), text);
        // The preferred width is no more than the shortened text's width plus 4 pixels, so a long
        // name cannot widen its row.
        QVERIFY(label.sizeHint().width() <= label.fontMetrics().horizontalAdvance(shown) + 4);
        // The tooltip carries the escaped first kToolTipLimit - 1 characters. For the five-million
        // row, that bounds the tooltip as well as the label.
        QVERIFY(label.toolTip().contains(text.left(kToolTipLimit - 1).toHtmlEscaped()));
        QVERIFY(label.toolTip().size() < kToolTipLimit + 16);
    }

    // The trash can behind a swiped row is drawn at the device's density: at a device pixel ratio of 2 its edges
    // fall on single device pixels, not on the 2 x 2 blocks of a picture made for ratio 1 and scaled up.
    void swipeDeleteSharpAtDoubleDensity() {
        // The row is 240 by 64 logical pixels. At a ratio of 2 the image is 480 by 128 device
        // pixels.
        const QRect row(0, 0, 240, 64);
        QImage image(row.size() * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // swipeDeleteBackground returns a painter callback, which is called here with the row
        // rectangle in logical pixels.
        swipeDeleteBackground(22)(painter, row);
        painter.end();

        // The right half of the card, clear of its rounded corners: the danger fill and the can, in device pixels.
        const QRect end(row.width(), 24, row.width() - 24, 2 * row.height() - 48);
        bool drawn = false;
        bool fine = false;
        // Stepping by 2 visits the top-left pixel of each 2 x 2 block. The loops stop before
        // right() and bottom(), so x + 1 and y + 1 stay within the image.
        for (int y = end.top(); y < end.bottom(); y += 2) {
            for (int x = end.left(); x < end.right(); x += 2) {
                const QRgb pixel = image.pixel(x, y);
                // Any pixel that is not the plain danger fill counts as part of the can.
                drawn = drawn || pixel != Theme::danger.rgb();
                // A block whose four pixels differ can only come from drawing at device
                // resolution. A ratio-1 picture scaled up gives uniform blocks.
                fine = fine || image.pixel(x + 1, y) != pixel || image.pixel(x, y + 1) != pixel ||
                       image.pixel(x + 1, y + 1) != pixel;
            }
        }
        QVERIFY2(drawn, "no trash can on the card");
        QVERIFY2(fine, "the trash can is a ratio-1 picture scaled up");
    }

    // An icon asked for at a scaled screen's ratio is drawn at that many device pixels, not resampled from a
    // picture made for another ratio (blurry at 125 % and 150 %).
    void iconsDrawnAtTheAskedRatio_data() {
        // The rows cover fractional and whole ratios at several logical sizes, including 16 at
        // 1.5, which gives 24 device pixels.
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<int>("size");
        QTest::newRow("100 %") << 1.0 << 20;
        QTest::newRow("125 %") << 1.25 << 20;
        QTest::newRow("150 %") << 1.5 << 20;
        QTest::newRow("150 %, small") << 1.5 << 16;
        QTest::newRow("200 %") << 2.0 << 24;
        QTest::newRow("300 %") << 3.0 << 22;
    }
    void iconsDrawnAtTheAskedRatio() {
        QFETCH(qreal, ratio);
        QFETCH(int, size);
        const QIcon icon = makeIcon(IconKind::history, Theme::textPrimary);
        const QPixmap pixmap = icon.pixmap(QSize(size, size), ratio);
        // The device size is the logical size times the ratio: 20 at 1.25 gives 25 x 25, and 22 at
        // 3 gives 66 x 66.
        QCOMPARE(pixmap.size(), QSize(size, size) * ratio);
        QCOMPARE(pixmap.devicePixelRatio(), ratio);
        // The comparison is pixel-exact against an icon painted directly at this size and ratio.
        // Both sides are converted to the same format, so only the pixels decide the result.
        QCOMPARE(pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 iconPixmap(IconKind::history, Theme::textPrimary, size, ratio)
                     .toImage()
                     .convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }

    // Not a check: writes a picture of every control when PESTREL_SCREENSHOT is set, for a person to look at.
    void screenshot() {
        const QString path = qEnvironmentVariable("PESTREL_SCREENSHOT");
        if (path.isEmpty()) QSKIP("PESTREL_SCREENSHOT not set");
        Stage stage;
        stage.resize(760, 380);
        // The grid lays out the stage, and its rows are primary, secondary, destructive, badges
        // and frames. Each button row holds enabled, disabled (an empty action) and a copy that is
        // focused later.
        auto* grid = new QGridLayout(&stage);
        grid->addWidget(new PrimaryButton(QStringLiteral("Start"), [] {}), 0, 0);
        grid->addWidget(new PrimaryButton(QStringLiteral("Start"), {}), 0, 1);
        auto* focused = new PrimaryButton(QStringLiteral("Start"), [] {});
        grid->addWidget(focused, 0, 2);
        grid->addWidget(new SecondaryButton(QStringLiteral("Cancel"), [] {}), 1, 0);
        grid->addWidget(new SecondaryButton(QStringLiteral("Cancel"), {}), 1, 1);
        auto* focusedSecondary = new SecondaryButton(QStringLiteral("Cancel"), [] {});
        grid->addWidget(focusedSecondary, 1, 2);
        grid->addWidget(new DestructiveButton(QStringLiteral("Delete"), [] {}), 2, 0);
        grid->addWidget(new DestructiveButton(QStringLiteral("Delete"), {}), 2, 1);
        auto* focusedDestructive = new DestructiveButton(QStringLiteral("Delete"), [] {});
        grid->addWidget(focusedDestructive, 2, 2);
        // Badges go in row 3, one per mode, with the column taken from the mode's int value.
        for (FeedbackMode mode : kFeedbackModes) grid->addWidget(new ModeBadge(mode), 3, int(mode), Qt::AlignLeft);
        auto* label = new QLabel(QStringLiteral("child"));
        grid->addWidget(new SelectionBorder(label, true, 12), 4, 0);
        grid->addWidget(new SelectionBorder(new QLabel(QStringLiteral("child")), false, 12), 4, 1);
        stage.show();
        QVERIFY(QTest::qWaitForWindowExposed(&stage));
        stage.activateWindow();
        // Each button is focused in turn and grabbed while it holds focus. A file is written per
        // control class, named path.ClassName.focused.png.
        for (QWidget* w : {static_cast<QWidget*>(focused), static_cast<QWidget*>(focusedSecondary),
                           static_cast<QWidget*>(focusedDestructive)}) {
            w->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(w->hasFocus());
            stage.grab(w->geometry()).save(path + "." + w->metaObject()->className() + ".focused.png");
        }
        // The whole-stage picture is taken last, while the last button in the loop still has
        // focus. This is the one save the test checks.
        QVERIFY(stage.grab().save(path));
    }
};

QTEST_MAIN(TestStyle)
#include "tst_style.moc"
