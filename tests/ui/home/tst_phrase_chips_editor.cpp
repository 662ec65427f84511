// The editor of title phrases as a person uses it, offscreen: typing and Enter, the chips' remove buttons by
// keyboard, the suggestions, what code sets, and the names assistive technology reads. Set
// PESTREL_SCREENSHOT_DIR to keep a picture of the editor with none, a few and many phrases.

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include "ui/home/phrase_chips_editor.h"
#include "ui/style/fonts.h"
#include "ui/style/labels.h"
#include "ui/style/theme.h"

using namespace pestrel;

using Phrases = std::vector<std::string>;

namespace {

// The editor as the home screen holds it: on the page background, 16 points in from the sides of a 480-point
// window.
struct Fixture {
    QWidget page;
    PhraseChipsEditor* editor;
    std::unique_ptr<QSignalSpy> changed;

    explicit Fixture(const Phrases& phrases = {}, const Phrases& suggestions = {}) {
        pageBackground(&page);
        auto* layout = new QVBoxLayout(&page);
        layout->setContentsMargins(16, 12, 16, 12);
        editor = new PhraseChipsEditor(QStringLiteral("Distractions"));
        editor->setDescription(QStringLiteral("Windows whose title names one of these count as off task"));
        editor->setSuggestions(suggestions);
        editor->setPhrases(phrases);
        layout->addWidget(editor);
        layout->addStretch(1);
        changed = std::make_unique<QSignalSpy>(editor, &PhraseChipsEditor::phrasesChanged);
        page.resize(480, 220);
        page.show();
        QApplication::setActiveWindow(&page);
        settle();
    }

    // Lets the removed widgets go and the layout settle.
    static void settle() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }

    QLineEdit* field() const { return editor->findChild<QLineEdit*>(QStringLiteral("phraseAddField")); }

    // The visible buttons named `objectName`, in Tab order.
    std::vector<QAbstractButton*> buttons(const char* objectName) const {
        std::vector<QAbstractButton*> found;
        for (QWidget* w = field()->nextInFocusChain(); w != field(); w = w->nextInFocusChain()) {
            auto* button = qobject_cast<QAbstractButton*>(w);
            if (button && button->isVisible() && button->objectName() == QLatin1String(objectName))
                found.push_back(button);
        }
        return found;
    }
    QStringList names(const char* objectName) const {
        QStringList out;
        for (QAbstractButton* b : buttons(objectName)) out << b->accessibleName();
        return out;
    }
    // The phrases the chips show, in order.
    QStringList chipTexts() const {
        QStringList out;
        for (auto* label : editor->findChildren<ElidedLabel*>(QStringLiteral("phraseText"))) {
            if (label->isVisible()) out << label->fullText();
        }
        return out;
    }
    QString focusName() const {
        QWidget* focused = QApplication::focusWidget();
        return focused ? focused->accessibleName() : QStringLiteral("(none)");
    }
    // What phrasesChanged told, each time.
    std::vector<Phrases> told() const {
        std::vector<Phrases> out;
        for (const QList<QVariant>& args : *changed) out.push_back(args.at(0).value<Phrases>());
        return out;
    }
    void shot(const QString& name) {
        if (const QString folder = qEnvironmentVariable("PESTREL_SCREENSHOT_DIR"); !folder.isEmpty())
            page.grab().save(folder + QStringLiteral("/phrase-chips-") + name + QStringLiteral(".png"));
    }
};

QStringList qt(const Phrases& phrases) {
    QStringList out;
    for (const std::string& p : phrases) out << QString::fromStdString(p);
    return out;
}

}  // namespace

class TestPhraseChipsEditor final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        registerAppFonts(QStringLiteral(PESTREL_FONT_SOURCE_DIR));
        QApplication::setPalette(Theme::palette());
        qApp->setStyleSheet(Theme::styleSheet());
    }

    // Entries typed into the add field, each followed by Enter.
    void typedEntries_data() {
        QTest::addColumn<Phrases>("start");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<Phrases>("after");
        const QString hundred(100, QChar('x'));
        const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");  // one character, two UTF-16 units
        QTest::newRow("added at the end")
            << Phrases{"YouTube"} << QStringList{"thesis", "Chapter 3"} << Phrases{"YouTube", "thesis", "Chapter 3"};
        QTest::newRow("trimmed") << Phrases{} << QStringList{"  cat videos \t"} << Phrases{"cat videos"};
        QTest::newRow("blank adds nothing") << Phrases{"Reddit"} << QStringList{"", "   ", "\t"} << Phrases{"Reddit"};
        QTest::newRow("listed in another case adds nothing")
            << Phrases{"YouTube"} << QStringList{"youtube", " YOUTUBE "} << Phrases{"YouTube"};
        QTest::newRow("listed with other accents adds nothing")
            << Phrases{"Café"} << QStringList{"cafe", "CAFÉ"} << Phrases{"Café"};
        QTest::newRow("typed twice is added once") << Phrases{} << QStringList{"news", "News"} << Phrases{"news"};
        QTest::newRow("cut to the longest phrase")
            << Phrases{} << QStringList{hundred + "yyyy"} << Phrases{hundred.toStdString()};
        QTest::newRow("a character is never split at the cut")
            << Phrases{} << QStringList{QString(99, QChar('a')) + emoji}
            << Phrases{QString(99, QChar('a')).toStdString()};
        QTest::newRow("markup stays text")
            << Phrases{} << QStringList{"<b>bold</b> &amp;"} << Phrases{"<b>bold</b> &amp;"};
    }
    void typedEntries() {
        QFETCH(Phrases, start);
        QFETCH(QStringList, typed);
        QFETCH(Phrases, after);
        Fixture f(start);
        f.field()->setFocus();
        std::vector<Phrases> expectedTold;
        Phrases running = start;
        for (const QString& entry : typed) {
            f.field()->setText(entry);
            QTest::keyClick(f.field(), Qt::Key_Return);
            Fixture::settle();
            QVERIFY2(f.field()->text().isEmpty(), "the field is emptied after Enter");
            if (f.editor->phrases() != running) {
                running = f.editor->phrases();
                expectedTold.push_back(running);
            }
        }
        QCOMPARE(f.editor->phrases(), after);
        QCOMPARE(f.told(), expectedTold);  // one signal per phrase added, none for entries that add nothing
        QCOMPARE(f.chipTexts(), qt(after));
        QVERIFY(f.field()->hasFocus());
    }

    // A chip's remove button pressed from the keyboard; the focus moves to the next chip (the previous one after
    // the last, the add field after the only one).
    void removeByKeyboard_data() {
        QTest::addColumn<Phrases>("start");
        QTest::addColumn<int>("tabs");  // presses of Tab from the add field
        QTest::addColumn<int>("key");
        QTest::addColumn<Phrases>("after");
        QTest::addColumn<QString>("focusAfter");
        const Phrases three{"YouTube", "Reddit", "Netflix"};
        QTest::newRow("Delete on the middle one")
            << three << 2 << int(Qt::Key_Delete) << Phrases{"YouTube", "Netflix"} << "Remove Netflix";
        QTest::newRow("Enter on the first")
            << three << 1 << int(Qt::Key_Return) << Phrases{"Reddit", "Netflix"} << "Remove Reddit";
        QTest::newRow("Space on the last")
            << three << 3 << int(Qt::Key_Space) << Phrases{"YouTube", "Reddit"} << "Remove Reddit";
        QTest::newRow("Backspace on the only one")
            << Phrases{"thesis"} << 1 << int(Qt::Key_Backspace) << Phrases{} << "Add to Distractions";
    }
    void removeByKeyboard() {
        QFETCH(Phrases, start);
        QFETCH(int, tabs);
        QFETCH(int, key);
        QFETCH(Phrases, after);
        QFETCH(QString, focusAfter);
        Fixture f(start);
        f.field()->setFocus(Qt::TabFocusReason);
        for (int i = 0; i < tabs; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(f.focusName(), QStringLiteral("Remove ") + QString::fromStdString(start[std::size_t(tabs - 1)]));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        Fixture::settle();
        QCOMPARE(f.editor->phrases(), after);
        QCOMPARE(f.told(), std::vector<Phrases>{after});
        QCOMPARE(f.chipTexts(), qt(after));
        QCOMPARE(f.focusName(), focusAfter);
    }

    // Suggestions are offered, never chosen for the user; one pressed joins the list and is offered no more, and
    // it comes back when its chip is removed.
    void suggestionsOfferWhatIsNotListed() {
        Fixture f({"netflix"}, {"YouTube", "Netflix", "Reddit", "youtube", "  "});
        QCOMPARE(f.editor->phrases(), Phrases{"netflix"});
        QCOMPARE(f.names("suggestPhrase"), (QStringList{"Add YouTube", "Add Reddit"}));
        QCOMPARE(f.buttons("suggestPhrase").front()->text(), QStringLiteral("+ YouTube"));

        f.buttons("suggestPhrase").front()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        Fixture::settle();
        QCOMPARE(f.editor->phrases(), (Phrases{"netflix", "YouTube"}));
        QCOMPARE(f.told(), (std::vector<Phrases>{{"netflix", "YouTube"}}));
        QCOMPARE(f.names("suggestPhrase"), QStringList{"Add Reddit"});
        QCOMPARE(f.focusName(), QStringLiteral("Add Reddit"));

        QTest::mouseClick(f.buttons("suggestPhrase").front(), Qt::LeftButton);
        Fixture::settle();
        QVERIFY(f.names("suggestPhrase").isEmpty());
        QCOMPARE(f.focusName(), QStringLiteral("Add to Distractions"));

        QTest::mouseClick(f.buttons("removePhrase")[1], Qt::LeftButton);  // YouTube
        Fixture::settle();
        QCOMPARE(f.editor->phrases(), (Phrases{"netflix", "Reddit"}));
        QCOMPARE(f.names("suggestPhrase"), QStringList{"Add YouTube"});
        QCOMPARE(f.changed->count(), 3);
    }

    // What code sets is shown as it is and told to no one; every control is on the Tab chain, after the add field,
    // with a name and a description; empty and without suggestions the editor is one line high.
    void setFromCode_data() {
        QTest::addColumn<Phrases>("phrases");
        QTest::addColumn<Phrases>("suggestions");
        QTest::newRow("none") << Phrases{} << Phrases{};
        QTest::newRow("none, suggestions") << Phrases{} << commonDistractionSuggestions();
        QTest::newRow("three") << Phrases{"YouTube", "Funny cat videos", "<img src=\"x.png\"> & <b>co</b>"}
                               << commonDistractionSuggestions();
        Phrases twelve{"YouTube",
                       "Netflix",
                       "Twitch",
                       "Reddit",
                       "Facebook",
                       "Instagram",
                       "TikTok",
                       "Hacker News",
                       "Prime Video",
                       "Disney+",
                       "The Guardian live blog",
                       std::string(300, 'w')};
        QTest::newRow("twelve") << twelve << commonDistractionSuggestions();
    }
    void setFromCode() {
        QFETCH(Phrases, phrases);
        QFETCH(Phrases, suggestions);
        Fixture f({"earlier"}, suggestions);
        f.editor->setPhrases(phrases);
        Fixture::settle();
        QCOMPARE(f.changed->count(), 0);
        QCOMPARE(f.editor->phrases(), phrases);
        QCOMPARE(f.chipTexts(), qt(phrases));

        QStringList removeNames;
        for (const std::string& p : phrases) removeNames << QStringLiteral("Remove ") + QString::fromStdString(p);
        QCOMPARE(f.names("removePhrase"), removeNames);
        QStringList suggestionNames;
        for (const std::string& s : suggestions) {
            if (std::find(phrases.begin(), phrases.end(), s) == phrases.end())
                suggestionNames << QStringLiteral("Add ") + QString::fromStdString(s);
        }
        QCOMPARE(f.names("suggestPhrase"), suggestionNames);

        // Tab walks from the add field through every chip and then every suggestion.
        f.field()->setFocus(Qt::TabFocusReason);
        QStringList walked;
        for (qsizetype i = 0; i < removeNames.size() + suggestionNames.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            walked << f.focusName();
        }
        QCOMPARE(walked, removeNames + suggestionNames);
        for (QAbstractButton* b : f.buttons("removePhrase")) QCOMPARE(b->accessibleDescription(), "Distractions");
        for (QAbstractButton* b : f.buttons("suggestPhrase"))
            QCOMPARE(b->accessibleDescription(), "Suggested for Distractions");
        QCOMPARE(f.field()->accessibleName(), QStringLiteral("Add to Distractions"));
        QVERIFY(!f.field()->accessibleDescription().isEmpty());
        QCOMPARE(f.field()->placeholderText(), QStringLiteral("Add a word or phrase"));

        // Every label is plain text; a chip is no wider than its allowance.
        for (QLabel* label : f.editor->findChildren<QLabel*>()) QCOMPARE(label->textFormat(), Qt::PlainText);
        for (QWidget* chip : f.editor->findChildren<QWidget*>(QStringLiteral("phraseChip"))) {
            if (chip->isVisible()) QVERIFY(chip->width() <= PhraseChipsEditor::kChipTextWidth + 40);
        }
        if (phrases.empty() && suggestions.empty()) QCOMPARE(f.editor->height(), f.field()->height());
        if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
        f.shot(QString::fromLatin1(QTest::currentDataTag()).replace(", ", "-"));
    }
};

QTEST_MAIN(TestPhraseChipsEditor)
#include "tst_phrase_chips_editor.moc"
