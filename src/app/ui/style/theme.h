#pragma once

// The palette: the dark colours every screen draws in, each feedback mode's colour, label and typeface, and the
// application palette and style sheet that give Qt's own widgets the same colours.

#include <QColor>
#include <QPalette>
#include <QString>

#include "engine/models.h"

class QWidget;

namespace pestrel {

// The colours and the per-mode look.
struct Theme final {
    Theme() = delete;

    static inline const QColor background{0x0E, 0x11, 0x16};
    static inline const QColor surface{0x17, 0x1B, 0x22};
    static inline const QColor surfaceRaised{0x1E, 0x24, 0x2E};
    static inline const QColor outline{0x2A, 0x31, 0x40};
    static inline const QColor textPrimary{0xF2, 0xF4, 0xF7};
    static inline const QColor textSecondary{0x9A, 0xA4, 0xB2};
    static inline const QColor textMuted{0x6B, 0x76, 0x86};
    static inline const QColor accent{0xFF, 0xB0, 0x2E};
    static inline const QColor onAccent{0x1A, 0x12, 0x05};
    static inline const QColor danger{0xE5, 0x48, 0x4D};
    static inline const QColor positive{0x3D, 0xDC, 0x84};
    static inline const QColor negative{0xFF, 0x5D, 0x5D};

    // The application style sheet (tooltips, menus, dialogs, text fields, tool and push buttons, scroll bars) in
    // the palette above.
    static QString styleSheet();
    // The application palette: the colours above for every role, muted text when disabled.
    static QPalette palette();

    // The mode's colour.
    static QColor modeColor(FeedbackMode mode);
    // The mode's badge label, in capitals.
    static QString modeLabel(FeedbackMode mode);
    // The family name the mode's typeface declares (the screens' names for it are aliases; see ui/style/fonts.h).
    static QString modeFamily(FeedbackMode mode);
};

// `color` at `opacity` (0 to 1).
QColor withOpacity(QColor color, qreal opacity);

// A full page (home, history, statistics): fills its background with the theme's page colour.
void pageBackground(QWidget* page);

}  // namespace pestrel
