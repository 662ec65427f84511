// GNOME's do-not-disturb is the setting org.gnome.desktop.notifications show-banners (false: banners held back),
// read and written through GSettings, so it reaches whatever store the session uses (dconf on a desktop).

#include "presence/do_not_disturb.h"

// GLib's headers name struct members "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace pestrel {

namespace {

constexpr const char* kSchema = "org.gnome.desktop.notifications";
constexpr const char* kKey = "show-banners";

class GnomeDoNotDisturb final : public DoNotDisturbBackend {
public:
    explicit GnomeDoNotDisturb(GSettings* settings) : settings_(settings) {}
    ~GnomeDoNotDisturb() override { g_object_unref(settings_); }

    QString name() const override { return QStringLiteral("gnome"); }
    std::optional<bool> isOn() override { return !g_settings_get_boolean(settings_, kKey); }
    bool set(bool on) override {
        if (!g_settings_set_boolean(settings_, kKey, on ? FALSE : TRUE)) return false;
        // Written through before a segment's notification goes out, and before a quitting Pestrel is gone.
        g_settings_sync();
        return true;
    }

private:
    GSettings* settings_;
};

}  // namespace

std::unique_ptr<DoNotDisturbBackend> makeGnomeDoNotDisturb() {
    // g_settings_new aborts the process on a schema that is not installed: look it up first.
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source) return nullptr;
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, kSchema, TRUE);
    if (!schema) return nullptr;
    std::unique_ptr<DoNotDisturbBackend> backend;
    if (g_settings_schema_has_key(schema, kKey)) {
        backend = std::make_unique<GnomeDoNotDisturb>(g_settings_new_full(schema, nullptr, nullptr));
    }
    g_settings_schema_unref(schema);
    return backend;
}

}  // namespace pestrel
