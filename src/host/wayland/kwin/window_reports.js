// Runs inside KWin (Plasma 5.27 and 6) and reports its windows to Pestrel over D-Bus: every application window
// when it starts, then each window that opens, changes or closes, and each activation. Window data travel only as
// D-Bus arguments; the only thing written into this text is the connection it reports to.
//
// It reports to the one connection of the Pestrel that loaded it (its unique bus name, which the bus never hands
// out again), never to Pestrel's well-known name, which any program may take once Pestrel is gone. When that
// connection has left the bus, the script stops at its next report and asks KWin to unload it.

var peer = "@PESTREL_PEER@";
var path = "/io/pestrel/Pestrel/KWin";
var iface = "io.pestrel.Pestrel.KWinReports";
var pluginName = "@PESTREL_PLUGIN_NAME@";

// Plasma 6 renamed the client API to windows.
var plasma6 = typeof workspace.windowList === "function";

var stopped = false;
var checking = false;

function stop() {
    if (stopped) return;
    stopped = true;
    if (plasma6) {
        workspace.windowAdded.disconnect(added);
        workspace.windowRemoved.disconnect(removed);
        workspace.windowActivated.disconnect(activated);
    } else {
        workspace.clientAdded.disconnect(added);
        workspace.clientRemoved.disconnect(removed);
        workspace.clientActivated.disconnect(activated);
    }
    callDBus("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", "unloadScript", pluginName);
}

// Whether Pestrel is still there, asked after a report (one question at a time): the bus answers, whoever is gone.
function checkPeer() {
    if (checking || stopped) return;
    checking = true;
    callDBus("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner", peer,
             function (present) {
                 checking = false;
                 if (!present) stop();
             });
}

function report(method) {
    if (stopped) return;
    var args = [peer, path, iface, method];
    for (var i = 1; i < arguments.length; ++i) args.push(arguments[i]);
    callDBus.apply(null, args);
    checkPeer();
}

// Plasma 5 gives the resource class as bytes; Plasma 6 as a string.
function text(value) {
    if (value === undefined || value === null) return "";
    if (typeof value === "string") return value;
    if (value instanceof ArrayBuffer) {
        var bytes = new Uint8Array(value);
        var out = "";
        for (var i = 0; i < bytes.length && i < 4096; ++i) out += String.fromCharCode(bytes[i]);
        return out;
    }
    return String(value);
}

function idOf(window) {
    return window ? text(window.internalId) : "";
}

function watched(window) {
    return window && (window.normalWindow || window.dialog) && !window.specialWindow;
}

function describe(window) {
    if (!watched(window)) return;
    report("window", idOf(window), text(window.resourceClass), text(window.caption), window.pid | 0,
           text(window.desktopFileName), idOf(window.transientFor), !!window.minimized);
}

// Every window's caption changes are reported, not the active one's alone: the window list shows each window's
// caption. Pestrel announces a caption change only when it is that of the window in front.
function follow(window) {
    if (!watched(window)) return;
    var again = function () { describe(window); };
    window.captionChanged.connect(again);
    if (window.minimizedChanged) window.minimizedChanged.connect(again);
    if (window.desktopFileNameChanged) window.desktopFileNameChanged.connect(again);
    describe(window);
}

function added(window) {
    follow(window);
}

function removed(window) {
    report("closed", idOf(window));
}

function activated(window) {
    report("activated", watched(window) ? idOf(window) : "");
}

report("reset");
var windows = plasma6 ? workspace.windowList() : workspace.clientList();
for (var i = 0; i < windows.length; ++i) follow(windows[i]);
if (plasma6) {
    workspace.windowAdded.connect(added);
    workspace.windowRemoved.connect(removed);
    workspace.windowActivated.connect(activated);
    activated(workspace.activeWindow);
} else {
    workspace.clientAdded.connect(added);
    workspace.clientRemoved.connect(removed);
    workspace.clientActivated.connect(activated);
    activated(workspace.activeClient);
}
report("listed");
