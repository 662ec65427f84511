/* exported init */
// GNOME Shell 43 and 44: the legacy extension format.
const {Gio, GLib, Meta, Shell} = imports.gi;
const Cairo = imports.cairo;
