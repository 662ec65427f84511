/*
 * Opens the home screen's dialogs, value pickers, sheets and pages over the controller's screen,
 * and routes each result back into the controller or its session. Most entry points first check
 * for a screen or a navigator, and without one they do nothing or report an empty result.
 * Callbacks capture the controller through a QPointer, so a dialog or page that closes after the
 * controller is destroyed skips its work. Pages go through push, which makes the controller emit
 * changed when they are popped so the home screen redraws. Dialogs and sheets are presented
 * instead and report through their completion callbacks.
 */
#include "ui/home/session_navigation.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPromise>
#include <QVBoxLayout>

#include "audio/audio_service.h"
#include "store/session_record.h"
#include "toolkit/core/clock.h"
#include "toolkit/widgets/modal_dialog.h"
#include "toolkit/widgets/navigator.h"
#include "ui/editors/edit_timer_screen.h"
#include "ui/editors/stream_builder_screen.h"
#include "ui/editors/value_dialogs.h"
#include "ui/history/history_screen_loader.h"
#include "ui/history/stats_screen.h"
#include "ui/home/session_controller.h"
#include "ui/home/timer_list_sheet.h"
#include "ui/settings/desktop_settings_section.h"
#include "ui/settings/mode_picker.h"
#include "ui/settings/sound_settings_sheet.h"
#include "ui/style/labels.h"
#include "ui/style/themed_dialog.h"

namespace pestrel {

namespace {

// The longest segment the editors accept.
constexpr Duration kMaxSegment = std::chrono::hours(24);

// Fills the parts shared by the new-timer and edit-timer editors: sound and phrase previews go
// through the controller's audio service, and durations are capped at kMaxSegment. Callers add
// onSave, and for an existing timer the window and onDelete.
EditTimerScreenArgs editTimerArgs(const QPointer<SessionController>& self) {
    EditTimerScreenArgs args;
    args.onPreviewPhrase = [self](FeedbackMode mode) {
        if (self) self->audio().previewPhrase(mode);
    };
    args.onPreviewSound = [self](const std::string& asset) {
        if (self) self->audio().previewSound(asset);
    };
    args.maxDuration = kMaxSegment;
    return args;
}

}  // namespace

Navigator* SessionNavigation::screenNavigator() const {
    return Navigator::of(controller_.screen());
}

void SessionNavigation::push(Navigator& navigator, QWidget* page) {
    QPointer<SessionController> self(&controller_);
    // The pop callback ignores the page's result. It only asks the controller to redraw, and only
    // if the controller still exists and is still attached to a screen.
    navigator.push(page, [self](const QVariant&) {
        if (self && self->hasScreen()) emit self->changed();
    });
}

void SessionNavigation::closeEditor() {
    if (Navigator* navigator = screenNavigator()) navigator->pop();
}

// ---------------------------------------------------------------------------------------------------------------
// Dialogs

QFuture<void> SessionNavigation::confirmAbort() {
    // The promise is shared so that it outlives this call and can be finished from the dialog's
    // callback. start comes before finish, so the returned future goes through started to
    // finished.
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> done = promise->future();
    promise->start();
    // Without a screen there is nothing to ask, so the future comes back already finished and the
    // session is not aborted.
    if (!controller_.hasScreen()) {
        promise->finish();
        return done;
    }
    auto* dialog =
        themedDialog(QCoreApplication::translate("pestrel::SessionNavigation", "Abort session?"), controller_.screen());
    dialog->setMessage(QCoreApplication::translate("pestrel::SessionNavigation",
                                                   "This ends the current session and cannot be undone."));
    dialog->addButton(QCoreApplication::translate("pestrel::SessionNavigation", "Cancel"), false);
    dialog->addButton(QCoreApplication::translate("pestrel::SessionNavigation", "Abort"), true,
                      ModalDialog::ButtonRole::destructive);
    QPointer<SessionController> self(&controller_);
    // Abort is the only button whose value is true. Cancel, or closing the dialog without a
    // result, leaves the session running. The promise finishes in every case, even when the
    // controller is gone.
    dialog->present([self, promise](std::optional<QVariant> result) {
        if (self && result && result->toBool()) self->session().abort();
        promise->finish();
    });
    return done;
}

void SessionNavigation::showQuickEdit() {
    if (!controller_.hasScreen()) return;
    auto* dialog =
        themedDialog(QCoreApplication::translate("pestrel::SessionNavigation", "Edit session"), controller_.screen());
    // The field starts from the current name, so Close without typing keeps it.
    auto* field = new QLineEdit(QString::fromStdString(controller_.sessionName()));
    field->setObjectName(QStringLiteral("sessionNameField"));
    field->setPlaceholderText(QCoreApplication::translate("pestrel::SessionNavigation", "Session name"));
    field->setAccessibleName(QCoreApplication::translate("pestrel::SessionNavigation", "Session name"));
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* caption = plainLabel(QCoreApplication::translate("pestrel::SessionNavigation", "Session name"));
    caption->setObjectName(QStringLiteral("fieldLabel"));
    layout->addWidget(caption);
    layout->addWidget(field);
    dialog->setContent(content);
    QPointer<SessionController> self(&controller_);
    QPointer<QLineEdit> fieldRef(field);
    // Close is the only button. It renames only when the trimmed text is non-empty, so clearing
    // the field or typing only spaces keeps the old name. The dialog closes either way.
    const auto close = [self, fieldRef, dialog] {
        if (self && fieldRef) {
            const QString name = fieldRef->text().trimmed();
            if (!name.isEmpty()) self->session().rename(name.toStdString());
        }
        dialog->finishWith(true);
    };
    dialog->addActionButton(QCoreApplication::translate("pestrel::SessionNavigation", "Close"), close,
                            ModalDialog::ButtonRole::primary);
    dialog->present({});
    // Focus and selection are set after presenting, so typing replaces the whole name at once.
    field->setFocus();
    field->selectAll();
}

void SessionNavigation::showSessionComplete(const SessionRecord& record, std::optional<int> rank) {
    if (!controller_.hasScreen()) return;
    // With a rank, for example scorePercent 87 and rank 3, the text reads "87% on task — #3 all
    // time"; without a rank it stops after "on task".
    const QString text =
        rank ? QCoreApplication::translate("pestrel::SessionNavigation", "%1% on task \u2014 #%2 all time")
                   .arg(record.scorePercent)
                   .arg(*rank)
             : QCoreApplication::translate("pestrel::SessionNavigation", "%1% on task").arg(record.scorePercent);
    auto* dialog = themedDialog(QCoreApplication::translate("pestrel::SessionNavigation", "Session complete"),
                                controller_.screen());
    dialog->setObjectName(QStringLiteral("sessionCompleteDialog"));
    dialog->setMessage(text);
    QPointer<SessionController> self(&controller_);
    dialog->addActionButton(
        QCoreApplication::translate("pestrel::SessionNavigation", "Close"),
        [self, dialog] {
            // The dialog is finished before the controller is checked, so Close always dismisses
            // it. The alarm is stopped and the saved selection reloaded only while the controller
            // exists.
            dialog->finishWith(QStringLiteral("close"));
            if (!self) return;
            self->audio().stopAlarm();
            self->loadSession(self->currentSavedSelection());
        },
        ModalDialog::ButtonRole::primary);
    dialog->addActionButton(QCoreApplication::translate("pestrel::SessionNavigation", "View History"), [self, dialog] {
        // Here the alarm stops before the dialog finishes. The selection is reloaded before the
        // history page is pushed, so the page opens over the reloaded state.
        if (self) self->audio().stopAlarm();
        dialog->finishWith(QStringLiteral("history"));
        if (!self) return;
        self->loadSession(self->currentSavedSelection());
        self->openHistory();
    });
    dialog->present({});
    // Emitted with the same text the dialog shows.
    emit controller_.sessionCompleteDialogShown(text);
}

void SessionNavigation::pickDuration(Duration initial, int maxMinutes, int minMinutes, const QString& title,
                                     std::function<void(std::optional<Duration>)> done) {
    // Without a screen, done runs at once with nullopt, the same result a cancelled picker gives.
    if (!controller_.hasScreen()) return done(std::nullopt);
    pickDurationDialog(controller_.screen(), initial, maxMinutes, minMinutes, title, std::move(done));
}

void SessionNavigation::pickCount(int current, std::function<void(std::optional<int>)> done) {
    if (!controller_.hasScreen()) return done(std::nullopt);
    pickIntDialog(controller_.screen(), current, std::move(done));
}

// ---------------------------------------------------------------------------------------------------------------
// History page, mode picker and sound settings

void SessionNavigation::openHistory() {
    if (!controller_.hasScreen()) return;
    Navigator* navigator = screenNavigator();
    if (!navigator) return;
    auto* loader = new HistoryScreenLoader(controller_.store(), controller_.clock());
    // A session that finishes while the history or its statistics are open shows there at once.
    QObject::connect(&controller_.session(), &SessionRunner::completed, loader, &HistoryScreenLoader::reload);
    SessionRunner* session = &controller_.session();
    // Each statistics page the loader opens gets its own connection to completed, with the page as
    // receiver. The outer connection has the loader as context, so it stops once the loader is
    // gone.
    QObject::connect(loader, &HistoryScreenLoader::statsOpened, loader, [session](StatsScreen* page) {
        QObject::connect(session, &SessionRunner::completed, page, &StatsScreen::reload);
    });
    push(*navigator, loader);
}

void SessionNavigation::pickMode() {
    if (!controller_.hasScreen()) return;
    QPointer<SessionController> self(&controller_);
    showModePicker(controller_.screen(), controller_.audio(), controller_.displayMode(),
                   [self](std::optional<FeedbackMode> mode) {
                       // Cancelling, or picking the mode already shown, changes nothing.
                       if (!self || !mode || *mode == self->displayMode()) return;
                       self->session().changeMode(*mode);
                   });
}

void SessionNavigation::openSoundSettings() {
    if (!controller_.hasScreen()) return;
    QPointer<SessionController> self(&controller_);
    // The sheet gets three callbacks: level changes, previews by kind, and one that redraws the
    // home screen while a screen is attached.
    showSoundSettingsSheet(
        controller_.screen(), controller_.audio().levels(),
        [self](const SoundLevels& changed) {
            if (self) self->onSoundLevelsChanged(changed);
        },
        [self](const QString& kind) {
            if (self) self->onSoundPreview(kind);
        },
        [self] {
            if (self && self->hasScreen()) emit self->changed();
        },
        new DesktopSettingsSection(
            {controller_.notificationsOn(), controller_.awayAfterSeconds(), controller_.keepInPanel(),
             controller_.offerExtend(), controller_.musicFollowsSegments(), controller_.doNotDisturb(),
             controller_.doNotDisturbReachable(), controller_.pauseOnSuspend(), controller_.awayDetectable()},
            {[self](bool on) {
                 if (self) self->setNotifications(on);
             },
             [self](std::int64_t seconds) {
                 if (self) self->setAwayAfterSeconds(seconds);
             },
             [self](bool on) {
                 if (self) self->setKeepInPanel(on);
             },
             [self](bool on) {
                 if (self) self->setOfferExtend(on);
             },
             [self](bool on) {
                 if (self) self->setMusicFollowsSegments(on);
             },
             [self](bool on) {
                 if (self) self->setDoNotDisturb(on);
             },
             [self](bool on) {
                 if (self) self->setPauseOnSuspend(on);
             }}));
}

// ---------------------------------------------------------------------------------------------------------------
// Stream builder, edit timer screen and timer list

void SessionNavigation::openStreamBuilder() {
    // Only the navigator is checked here; without one nothing opens.
    Navigator* navigator = screenNavigator();
    if (!navigator) return;
    QPointer<SessionController> self(&controller_);
    StreamBuilderScreenArgs args;
    // The builder starts from the saved stream, which openTimers treats as possibly null.
    args.stream = controller_.savedStream();
    args.onSave = [self](SessionStreamRef stream) {
        if (self) self->saveStream(std::move(stream));
    };
    args.onDiscard = [self] {
        // Discarding pops the builder through the controller's closeEditor.
        if (self) self->closeEditor();
    };
    args.onPreviewPhrase = [self](FeedbackMode mode) {
        if (self) self->audio().previewPhrase(mode);
    };
    args.maxDuration = kMaxSegment;
    // Today's date comes from the controller's clock, and falls back to the system date if the
    // controller is gone when the builder asks.
    args.today = [self] { return self ? self->clock().localNow().date() : QDate::currentDate(); };
    push(*navigator, new StreamBuilderScreen(std::move(args)));
}

void SessionNavigation::openNewTimer() {
    Navigator* navigator = screenNavigator();
    if (!navigator) return;
    QPointer<SessionController> self(&controller_);
    EditTimerScreenArgs args = editTimerArgs(self);
    args.onSave = [self](FocusWindowRef window) {
        if (self) self->saveNewTimer(std::move(window));
    };
    push(*navigator, new EditTimerScreen(std::move(args)));
}

void SessionNavigation::openEditTimer(int i) {
    const auto& timers = controller_.savedTimers();
    Navigator* navigator = screenNavigator();
    // An index outside the saved timers opens nothing. For example, with three timers, i = 3 or i
    // = -1 returns at once.
    if (!navigator || i < 0 || i >= static_cast<int>(timers.size())) return;
    QPointer<SessionController> self(&controller_);
    EditTimerScreenArgs args = editTimerArgs(self);
    args.window = timers[static_cast<std::size_t>(i)].window;
    // The index is captured when the editor opens, so save and delete act on the position the
    // timer had then.
    args.onSave = [self, i](FocusWindowRef window) {
        if (self) self->saveEditedTimerAt(i, std::move(window));
    };
    // With a single timer no onDelete is set, so the last timer cannot be deleted from this
    // editor.
    if (timers.size() >= 2) {
        args.onDelete = [self, i] {
            if (self) self->deleteTimerAt(i);
        };
    }
    push(*navigator, new EditTimerScreen(std::move(args)));
}

void SessionNavigation::openTimers() {
    if (!controller_.hasScreen()) return;
    // Rows follow the controller's display order; each entry of sorted is an index into
    // savedTimers.
    const std::vector<int> sorted = controller_.timerDisplayOrder();
    const bool streamActive = controller_.savedStream() != nullptr;
    std::vector<TimerRow> rows;
    for (int index : sorted) {
        const SavedTimerEntry& entry = controller_.savedTimers()[static_cast<std::size_t>(index)];
        rows.push_back(
            TimerRow{entry.window, entry.lastUsedAt, index == controller_.activeTimerIndex() && !streamActive});
    }
    QPointer<SessionController> self(&controller_);
    // The sheet reports positions in its own row order, and at maps a position back to a
    // saved-timer index. For example, with sorted {2, 0, 1}, position 0 is timer 2 and position 5
    // gives -1.
    const auto at = [sorted](int position) {
        return position >= 0 && position < static_cast<int>(sorted.size()) ? sorted[static_cast<std::size_t>(position)]
                                                                           : -1;
    };
    TimerListSheetArgs args;
    args.rows = std::move(rows);
    args.onEdit = [self, at](int p) {
        if (self) self->openEditTimerAt(at(p));
    };
    args.onNew = [self] {
        if (self) self->openNewTimer();
    };
    args.onPick = [self, at](int p) {
        if (self) self->pickSavedTimer(at(p));
    };
    // The stream row is added only when a stream is saved; picking it reloads the saved selection.
    if (streamActive) {
        args.streamName = QString::fromStdString(controller_.savedStream()->name);
        args.onPickStream = [self] {
            if (self) self->loadSession(self->currentSavedSelection());
        };
    }
    args.now = fromQDateTime(controller_.clock().localNow());
    showTimerListSheet(controller_.screen(), std::move(args));
}

}  // namespace pestrel
