// Runs inside KWin (Plasma 5.27 and 6) and reports its windows to Pestrel over D-Bus: every application window
// when it starts, then each window that opens, changes or closes, and each activation. Window data travel only as
// D-Bus arguments; this text is the same for every user and every window.

var service = "io.pestrel.Pestrel";
var path = "/io/pestrel/Pestrel/KWin";
var iface = "io.pestrel.Pestrel.KWinReports";

// Plasma 6 renamed the client API to windows.
var plasma6 = typeof workspace.windowList === "function";

function report(method) {
    var args = [service, path, iface, method];
    for (var i = 1; i < arguments.length; ++i) args.push(arguments[i]);
    callDBus.apply(null, args);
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
