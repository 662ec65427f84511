/*
 * Holds the fixed look of the app: per-mode colours, labels and typefaces chosen by switch, and a
 * QPalette and style sheet built from Theme's colour constants. styleSheet writes named
 * placeholders such as {accent} and then replaces each one with its colour. withOpacity and
 * pageBackground are small helpers that screens call directly.
 */
#include "ui/style/theme.h"

#include <QCoreApplication>
#include <QWidget>

#include <utility>

#include "ui/style/fonts.h"

namespace pestrel {

QColor Theme::modeColor(FeedbackMode mode) {
    switch (mode) {
    case FeedbackMode::taunt: return QColor(0xFF, 0x6B, 0x4A);
    case FeedbackMode::encourage: return QColor(0x58, 0xB7, 0xFF);
    case FeedbackMode::drill: return QColor(0xA3, 0xB1, 0x8A);
    case FeedbackMode::explicit_: return QColor(0xC2, 0x25, 0x5C);
    }
    // Reached only by a value outside the four listed modes, which then gets the accent colour.
    return accent;
}

QString Theme::modeLabel(FeedbackMode mode) {
    switch (mode) {
    // Translated under the "pestrel::Theme" context, so a translation file can supply the badge
    // text.
    case FeedbackMode::taunt: return QCoreApplication::translate("pestrel::Theme", "TAUNT");
    case FeedbackMode::encourage: return QCoreApplication::translate("pestrel::Theme", "ENCOURAGE");
    case FeedbackMode::drill: return QCoreApplication::translate("pestrel::Theme", "DRILL");
    case FeedbackMode::explicit_: return QCoreApplication::translate("pestrel::Theme", "EXPLICIT");
    }
    // An unlisted mode gets an empty label.
    return {};
}

QString Theme::modeFamily(FeedbackMode mode) {
    switch (mode) {
    case FeedbackMode::taunt:
    // taunt and explicit_ share one typeface.
    case FeedbackMode::explicit_: return displayFontFamily(QStringLiteral("PassionOne"));
    case FeedbackMode::encourage: return displayFontFamily(QStringLiteral("Fredoka"));
    case FeedbackMode::drill: return displayFontFamily(QStringLiteral("BigShouldersStencil"));
    }
    return {};
}

QPalette Theme::palette() {
    QPalette p;
    p.setColor(QPalette::Window, background);
    p.setColor(QPalette::Base, surface);
    p.setColor(QPalette::AlternateBase, surfaceRaised);
    p.setColor(QPalette::WindowText, textPrimary);
    p.setColor(QPalette::Text, textPrimary);
    p.setColor(QPalette::PlaceholderText, textMuted);
    p.setColor(QPalette::Button, surfaceRaised);
    p.setColor(QPalette::ButtonText, textPrimary);
    p.setColor(QPalette::BrightText, accent);
    p.setColor(QPalette::Highlight, accent);
    p.setColor(QPalette::HighlightedText, onAccent);
    p.setColor(QPalette::Link, accent);
    p.setColor(QPalette::ToolTipBase, surfaceRaised);
    p.setColor(QPalette::ToolTipText, textPrimary);
    p.setColor(QPalette::Light, outline);
    p.setColor(QPalette::Midlight, outline);
    p.setColor(QPalette::Mid, outline);
    p.setColor(QPalette::Dark, background);
    p.setColor(QPalette::Shadow, Qt::black);
    // Only the three text roles get a disabled colour. Other roles keep their active colours when
    // disabled.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(QPalette::Disabled, role, textMuted);
    }
    return p;
}

QString Theme::styleSheet() {
    // Braced names mark colours to be filled in below. Qt's style sheet syntax does not read them.
    QString sheet = QStringLiteral(

        "QToolTip { color: {textPrimary}; background: {surfaceRaised}; border: 1px solid {outline}; padding: 4px; }"
        "QMenu { background: {surface}; color: {textPrimary}; border: 1px solid {outline}; padding: 4px; }"
        "QMenu::item { padding: 6px 18px; border-radius: 6px; }"
        "QMenu::item:selected { background: {surfaceRaised}; }"
        "QMenu::item:disabled { color: {textMuted}; }"

        "QLineEdit { background: {surface}; color: {textPrimary}; border: 1px solid {outline}; border-radius: 8px;"
        "  padding: 8px 10px; selection-background-color: {accent}; selection-color: {onAccent}; }"
        "QLineEdit:focus { border: 2px solid {accent}; padding: 7px 9px; }"
        "QToolButton { color: {textPrimary}; border: none; border-radius: 8px; padding: 6px; }"
        "QToolButton:hover { background: {surfaceRaised}; }"
        "QToolButton:focus { border: 2px solid {accent}; padding: 4px; }"
        "QToolButton:disabled { color: {textMuted}; }"
        "QToolButton::menu-indicator { image: none; width: 0; }"
        "QPushButton { color: {textPrimary}; background: {surfaceRaised}; border: none; border-radius: 8px; padding: "
        "9px 16px;"
        "  font-weight: 600; }"
        "QPushButton:focus { border: 2px solid {accent}; padding: 7px 14px; }"
        "QPushButton[role=\"primary\"] { background: {accent}; color: {onAccent}; }"
        "QPushButton[role=\"destructive\"] { background: transparent; color: {danger}; border: 1px solid {danger}; }"
        "QScrollArea { background: transparent; }"
        "QScrollBar:vertical { background: transparent; width: 8px; }"
        "QScrollBar::handle:vertical { background: {outline}; border-radius: 4px; min-height: 24px; }"
        "QScrollBar::add-line, QScrollBar::sub-line { height: 0; }");
    // Every placeholder used in the sheet must be listed here, or it stays in the text as written.
    const std::pair<QLatin1String, QColor> colours[] = {{QLatin1String("{background}"), background},
                                                        {QLatin1String("{surface}"), surface},
                                                        {QLatin1String("{surfaceRaised}"), surfaceRaised},
                                                        {QLatin1String("{outline}"), outline},
                                                        {QLatin1String("{textPrimary}"), textPrimary},
                                                        {QLatin1String("{textMuted}"), textMuted},
                                                        {QLatin1String("{accent}"), accent},
                                                        {QLatin1String("{onAccent}"), onAccent},
                                                        {QLatin1String("{danger}"), danger}};
    // replace changes every occurrence. Each colour becomes "#RRGGBB" in upper case.
    for (const auto& [name, colour] : colours) sheet.replace(name, colour.name(QColor::HexRgb).toUpper());
    return sheet;
}

QColor withOpacity(QColor color, qreal opacity) {
    // setAlphaF replaces the alpha instead of scaling it, so a half-transparent colour at opacity
    // 1 becomes fully opaque.
    color.setAlphaF(opacity);
    return color;
}

void pageBackground(QWidget* page) {
    // Auto-fill makes Qt paint the Window role behind the page. Only that role is changed on the
    // page's own palette.
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, Theme::background);
    page->setPalette(pal);
}

}  // namespace pestrel
