// The window watch that Pestrel's GNOME Shell extension runs inside the Shell (shared by the legacy format of
// GNOME 43-44 and the module format of 45 and later, which wrap this file with their own imports and entry point).
//
// It exports one D-Bus object on the session bus: the Shell's windows, the focused window (with its title) and a
// picture of a window, answered only to a caller that runs Pestrel, and a focus-changed signal sent to one such
// caller alone, also when the focused window's title changes (a browser that switches tabs changes only that).
// Nothing is sent anywhere else, and a window behind the focused one may change its title without a word.
//
// Who runs Pestrel: a bus connection whose process (as the bus daemon knows it) executes one of the Pestrel programs
// named in this extension's metadata ("pestrel-programs": the installed program, written there by the installer),
// compared by the file itself (device and inode), not by name. Owning Pestrel's bus name proves nothing: any
// program may take it once Pestrel is gone. A connection that passed is trusted until it leaves the bus (the bus
// never reuses its unique name). The signal goes to the last caller that passed; when it leaves, nothing is sent
// until another one calls, or takes Pestrel's bus name and passes.
//
// What this does not stop: a program of the same user can still start the Pestrel program with code of its own
// injected (LD_PRELOAD, ptrace), or rewrite this extension where the user can write it (an install in the user's
// home), which the Shell reads at the next log-in. The check only keeps out a program that merely takes the name.

const PESTREL_NAME = 'io.pestrel.Pestrel';
const BUS_NAME = 'org.freedesktop.DBus';
const BUS_PATH = '/org/freedesktop/DBus';
const WATCH_PATH = '/io/pestrel/Pestrel/WindowWatch';
const WATCH_INTERFACE = 'io.pestrel.Pestrel.WindowWatch';
const THUMBNAIL_WIDTH = 300;
const MAX_PARENT_DEPTH = 8;
const WATCH_XML = `<node>
  <interface name="${WATCH_INTERFACE}">
    <method name="ListWindows">
      <arg name="windows" type="a(tsssib)" direction="out"/>
    </method>
    <method name="FocusedWindow">
      <arg name="id" type="t" direction="out"/>
      <arg name="appId" type="s" direction="out"/>
      <arg name="title" type="s" direction="out"/>
    </method>
    <method name="Thumbnail">
      <arg name="id" type="t" direction="in"/>
      <arg name="png" type="ay" direction="out"/>
    </method>
    <signal name="FocusChanged">
      <arg name="id" type="t"/>
      <arg name="appId" type="s"/>
      <arg name="title" type="s"/>
    </signal>
  </interface>
</node>`;

function appIdOf(window) {
    // On Wayland the class is the client's application id; the app system's id is the fallback.
    const wmClass = window.get_wm_class();
    if (wmClass)
        return wmClass;
    // A window-backed app's id ("window:N") names no application.
    const app = Shell.WindowTracker.get_default().get_window_app(window);
    const id = app && !app.is_window_backed() ? app.get_id() : '';
    return id && id.endsWith('.desktop') ? id.slice(0, -'.desktop'.length) : id || '';
}

function appNameOf(window) {
    const app = Shell.WindowTracker.get_default().get_window_app(window);
    return app && !app.is_window_backed() ? app.get_name() || '' : '';
}

// A dialog counts as the window it belongs to.
function rootOf(window) {
    for (let depth = 0; window && depth < MAX_PARENT_DEPTH; ++depth) {
        const parent = window.get_transient_for();
        if (!parent)
            break;
        window = parent;
    }
    return window;
}

function applicationWindows() {
    // A dialog is part of the window it belongs to.
    const windows = global.get_window_actors()
        .map(actor => actor.get_meta_window())
        .filter(window => window && window.get_window_type() === Meta.WindowType.NORMAL &&
                !window.is_skip_taskbar() && !window.get_transient_for());
    // Front to back.
    return global.display.sort_windows_by_stacking(windows).reverse();
}

function pngOf(window) {
    const actor = window.get_compositor_private();
    const image = actor ? actor.get_image(null) : null;
    if (!image)
        return null;
    const width = image.getWidth();
    const height = image.getHeight();
    if (width <= 0 || height <= 0)
        return null;
    const scale = Math.min(1, THUMBNAIL_WIDTH / width);
    const out = new Cairo.ImageSurface(Cairo.Format.ARGB32, Math.max(1, Math.floor(width * scale)),
        Math.max(1, Math.floor(height * scale)));
    const context = new Cairo.Context(out);
    context.scale(scale, scale);
    context.setSourceSurface(image, 0, 0);
    context.paint();
    context.$dispose();
    // Cairo writes PNG to files only: a private temporary file (mode 0600), removed at once.
    const [file, stream] = Gio.File.new_tmp('pestrel-thumbnail-XXXXXX.png');
    stream.close(null);
    try {
        out.writeToPNG(file.get_path());
        const [, bytes] = file.load_contents(null);
        return bytes;
    } finally {
        file.delete(null);
    }
}

// A file's identity (device and inode), following links; null when it cannot be read.
function fileIdentity(path) {
    try {
        const info = Gio.File.new_for_path(path).query_info('id::file', Gio.FileQueryInfoFlags.NONE, null);
        return info.get_attribute_string('id::file');
    } catch (error) {
        return null;
    }
}

class WindowWatch {
    // `programs`: the absolute paths of the Pestrel programs whose callers are answered.
    constructor(programs) {
        this._programs = Array.isArray(programs)
            ? programs.filter(path => typeof path === 'string' && path.startsWith('/')) : [];
        this._object = null;
        this._nameWatch = 0;
        this._verified = new Map();  // unique name of a connection that runs Pestrel -> its watch
        this._peer = null;  // the one the signal goes to
        this._focusSignal = 0;
        this._lastFocus = null;
        // The window whose title is followed (the focused one, a dialog counting as its window) and its handlers.
        this._titled = null;
        this._titleSignal = 0;
        this._unmanagedSignal = 0;
        this._enabled = false;
    }

    enable() {
        this._enabled = true;
        this._object = Gio.DBusExportedObject.wrapJSObject(WATCH_XML, this);
        this._object.export(Gio.DBus.session, WATCH_PATH);
        // Pestrel takes its name at start: one already running when the extension comes up is found this way.
        this._nameWatch = Gio.bus_watch_name(Gio.BusType.SESSION, PESTREL_NAME, Gio.BusNameWatcherFlags.NONE,
            (connection, name, owner) => {
                this._verify(owner).then(verified => {
                    if (verified)
                        this._setPeer(owner);
                });
            },
            null);
        this._focusSignal = global.display.connect('notify::focus-window', () => this._focusChanged());
    }

    disable() {
        this._enabled = false;
        if (this._focusSignal)
            global.display.disconnect(this._focusSignal);
        this._focusSignal = 0;
        this._follow(null);
        if (this._nameWatch)
            Gio.bus_unwatch_name(this._nameWatch);
        this._nameWatch = 0;
        for (const watch of this._verified.values())
            Gio.bus_unwatch_name(watch);
        this._verified.clear();
        this._peer = null;
        if (this._object)
            this._object.unexport();
        this._object = null;
    }

    // Whether the connection `sender` runs one of the Pestrel programs: its process id from the bus daemon, then
    // the file that process executes.
    async _verify(sender) {
        if (!sender || !sender.startsWith(':'))
            return false;
        if (this._verified.has(sender))
            return true;
        let pid = 0;
        try {
            pid = await new Promise((resolve, reject) => {
                Gio.DBus.session.call(BUS_NAME, BUS_PATH, BUS_NAME, 'GetConnectionUnixProcessID',
                    new GLib.Variant('(s)', [sender]), new GLib.VariantType('(u)'), Gio.DBusCallFlags.NONE, -1,
                    null, (connection, result) => {
                        try {
                            resolve(connection.call_finish(result).deepUnpack()[0]);
                        } catch (error) {
                            reject(error);
                        }
                    });
            });
        } catch (error) {
            return false;
        }
        const running = pid > 0 ? fileIdentity(`/proc/${pid}/exe`) : null;
        if (!running || !this._enabled || !this._programs.some(path => fileIdentity(path) === running))
            return false;
        if (!this._verified.has(sender)) {
            // Called at once when the connection has already gone.
            const watch = Gio.bus_watch_name(Gio.BusType.SESSION, sender, Gio.BusNameWatcherFlags.NONE, null,
                () => this._left(sender));
            this._verified.set(sender, watch);
        }
        return this._verified.has(sender);
    }

    _left(sender) {
        const watch = this._verified.get(sender);
        if (watch === undefined)
            return;
        this._verified.delete(sender);
        Gio.bus_unwatch_name(watch);
        if (this._peer === sender) {
            this._peer = null;
            this._follow(null);
        }
    }

    _setPeer(sender) {
        if (!this._enabled || !this._verified.has(sender) || this._peer === sender)
            return;
        this._peer = sender;
        this._lastFocus = null;
        this._focusChanged();
    }

    // Runs `answer` for a caller that runs Pestrel, which from then on gets the signal; refuses anyone else.
    _whenAllowed(invocation, answer) {
        const sender = invocation.get_sender();
        this._verify(sender).then(verified => {
            if (!verified) {
                invocation.return_dbus_error('org.freedesktop.DBus.Error.AccessDenied',
                    'Only Pestrel may read the windows');
                return;
            }
            this._setPeer(sender);
            answer();
        }).catch(error => {
            invocation.return_dbus_error('org.freedesktop.DBus.Error.Failed', String(error));
        });
    }

    _focusedWindow() {
        const window = rootOf(global.display.focus_window);
        return window && window.get_window_type() === Meta.WindowType.NORMAL ? window : null;
    }

    _focused() {
        const window = this._focusedWindow();
        if (!window)
            return [0, '', ''];
        return [window.get_id(), appIdOf(window), window.get_title() || ''];
    }

    // Follows the title of `window` alone (none when null): one window's handlers at a time, dropped when the focus
    // moves on or the window goes.
    _follow(window) {
        if (window === this._titled)
            return;
        if (this._titled) {
            this._titled.disconnect(this._titleSignal);
            this._titled.disconnect(this._unmanagedSignal);
        }
        this._titled = window;
        this._titleSignal = 0;
        this._unmanagedSignal = 0;
        if (!window)
            return;
        this._titleSignal = window.connect('notify::title', () => this._focusChanged());
        this._unmanagedSignal = window.connect('unmanaged', () => this._follow(null));
    }

    _focusChanged() {
        this._follow(this._enabled && this._peer ? this._focusedWindow() : null);
        if (!this._peer)
            return;
        const [id, appId, title] = this._focused();
        const key = `${id}\n${appId}\n${title}`;
        if (key === this._lastFocus)
            return;
        this._lastFocus = key;
        // Addressed to Pestrel alone, not broadcast.
        Gio.DBus.session.emit_signal(this._peer, WATCH_PATH, WATCH_INTERFACE, 'FocusChanged',
            new GLib.Variant('(tss)', [id, appId, title]));
    }

    ListWindowsAsync(parameters, invocation) {
        this._whenAllowed(invocation, () => {
            const windows = applicationWindows().map(window => [window.get_id(), appIdOf(window),
                window.get_title() || '', appNameOf(window), window.get_pid(), window.minimized]);
            invocation.return_value(new GLib.Variant('(a(tsssib))', [windows]));
        });
    }

    FocusedWindowAsync(parameters, invocation) {
        this._whenAllowed(invocation, () => {
            invocation.return_value(new GLib.Variant('(tss)', this._focused()));
        });
    }

    ThumbnailAsync(parameters, invocation) {
        this._whenAllowed(invocation, () => this._thumbnail(parameters, invocation));
    }

    _thumbnail(parameters, invocation) {
        const [id] = parameters;
        const window = applicationWindows().find(candidate => candidate.get_id() === id);
        let png = null;
        try {
            png = window ? pngOf(window) : null;
        } catch (error) {
            png = null;
        }
        if (!png) {
            invocation.return_dbus_error('io.pestrel.Pestrel.WindowWatch.NoPicture', 'No picture of that window');
            return;
        }
        invocation.return_value(new GLib.Variant('(ay)', [png]));
    }
}
