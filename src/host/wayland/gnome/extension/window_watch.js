// The window watch that Pestrel's GNOME Shell extension runs inside the Shell (shared by the legacy format of
// GNOME 43-44 and the module format of 45 and later, which wrap this file with their own imports and entry point).
//
// It exports one D-Bus object on the session bus: the Shell's windows, the focused window and a picture of a
// window, answered only to the program that owns Pestrel's bus name, and a focus-changed signal sent to that
// program alone. Nothing is sent anywhere else.

const PESTREL_NAME = 'io.pestrel.Pestrel';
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
    </method>
    <method name="Thumbnail">
      <arg name="id" type="t" direction="in"/>
      <arg name="png" type="ay" direction="out"/>
    </method>
    <signal name="FocusChanged">
      <arg name="id" type="t"/>
      <arg name="appId" type="s"/>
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

class WindowWatch {
    constructor() {
        this._object = null;
        this._nameWatch = 0;
        this._pestrel = null;
        this._focusSignal = 0;
        this._lastFocus = null;
    }

    enable() {
        this._object = Gio.DBusExportedObject.wrapJSObject(WATCH_XML, this);
        this._object.export(Gio.DBus.session, WATCH_PATH);
        this._nameWatch = Gio.bus_watch_name(Gio.BusType.SESSION, PESTREL_NAME, Gio.BusNameWatcherFlags.NONE,
            (connection, name, owner) => {
                this._pestrel = owner;
                this._lastFocus = null;
                this._focusChanged();
            },
            () => {
                this._pestrel = null;
            });
        this._focusSignal = global.display.connect('notify::focus-window', () => this._focusChanged());
    }

    disable() {
        if (this._focusSignal)
            global.display.disconnect(this._focusSignal);
        this._focusSignal = 0;
        if (this._nameWatch)
            Gio.bus_unwatch_name(this._nameWatch);
        this._nameWatch = 0;
        this._pestrel = null;
        if (this._object)
            this._object.unexport();
        this._object = null;
    }

    _allowed(invocation) {
        if (this._pestrel && invocation.get_sender() === this._pestrel)
            return true;
        invocation.return_dbus_error('org.freedesktop.DBus.Error.AccessDenied',
            'Only Pestrel may read the windows');
        return false;
    }

    _focused() {
        const window = rootOf(global.display.focus_window);
        if (!window || window.get_window_type() !== Meta.WindowType.NORMAL)
            return [0, ''];
        return [window.get_id(), appIdOf(window)];
    }

    _focusChanged() {
        if (!this._pestrel)
            return;
        const [id, appId] = this._focused();
        const key = `${id}\n${appId}`;
        if (key === this._lastFocus)
            return;
        this._lastFocus = key;
        // Addressed to Pestrel alone, not broadcast.
        Gio.DBus.session.emit_signal(this._pestrel, WATCH_PATH, WATCH_INTERFACE, 'FocusChanged',
            new GLib.Variant('(ts)', [id, appId]));
    }

    ListWindowsAsync(parameters, invocation) {
        if (!this._allowed(invocation))
            return;
        const windows = applicationWindows().map(window => [window.get_id(), appIdOf(window),
            window.get_title() || '', appNameOf(window), window.get_pid(), window.minimized]);
        invocation.return_value(new GLib.Variant('(a(tsssib))', [windows]));
    }

    FocusedWindowAsync(parameters, invocation) {
        if (!this._allowed(invocation))
            return;
        invocation.return_value(new GLib.Variant('(ts)', this._focused()));
    }

    ThumbnailAsync(parameters, invocation) {
        if (!this._allowed(invocation))
            return;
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
