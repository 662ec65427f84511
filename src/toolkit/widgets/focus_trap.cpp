/*
 * Builds a Tab order from the container's descendants that are enabled, take Tab focus and are
 * visible within the overlay, following the window's focus chain. It then steps one place from the
 * current focus, wrapping around.
 */
#include "toolkit/widgets/focus_trap.h"

#include <QApplication>
#include <QList>
#include <QScrollArea>
#include <QWidget>

namespace pestrel {

void moveFocusWithin(QWidget* container, QWidget* overlay, bool next, Qt::FocusReason reason) {
    QList<QWidget*> chain;
    for (QWidget* w = container->nextInFocusChain(); w && w != container; w = w->nextInFocusChain()) {
        if (!container->isAncestorOf(w)) continue;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(overlay) && w->isEnabled()) chain.append(w);
    }
    if (chain.isEmpty()) return;
    const qsizetype at = chain.indexOf(QApplication::focusWidget());
    const qsizetype n = chain.size();
    // Focus outside the list goes to the first or last control. Example with 3 controls: forward
    // from 2 gives 0, backward from 0 gives (0 + 2) % 3 = 2.
    const qsizetype to = at < 0 ? (next ? 0 : n - 1) : (at + (next ? 1 : n - 1)) % n;
    QWidget* target = chain.at(to);
    target->setFocus(reason);
    for (QWidget* w = target->parentWidget(); w && w != overlay; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(w)) area->ensureWidgetVisible(target);
    }
}

}  // namespace pestrel
