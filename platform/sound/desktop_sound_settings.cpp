// Read from GSettings, where GNOME-like desktops keep them
// (org.gnome.desktop.sound). Other desktops publish them in ways of their
// own; they get the default theme, which libcanberra falls back to anyway,
// and sounds on, rather than a reader for each desktop here.
//
// g_settings_new aborts the process on a schema that is not installed, so
// the schema is looked up first; a key missing from it, or of another type,
// keeps its default as well.
#include "platform/sound/desktop_sound_settings.h"

#include <gio/gio.h>

#include <memory>

namespace platform {
namespace {

constexpr const char* SoundSchema = "org.gnome.desktop.sound";

struct SchemaUnref {
    void operator()(GSettingsSchema* schema) const { g_settings_schema_unref(schema); }
};
struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct VariantUnref {
    void operator()(GVariant* value) const { g_variant_unref(value); }
};
using Value = std::unique_ptr<GVariant, VariantUnref>;

// The key's value when the schema has it with that type; nullptr otherwise.
Value KeyValue(GSettingsSchema* schema, GSettings* settings, const char* key, const GVariantType* type) {
    if (!g_settings_schema_has_key(schema, key)) return nullptr;
    Value value(g_settings_get_value(settings, key));
    return g_variant_is_of_type(value.get(), type) ? std::move(value) : nullptr;
}

}  // namespace

DesktopSoundSettings ReadDesktopSoundSettings() {
    DesktopSoundSettings result;
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();  // nullptr when no schema is installed
    if (!source) return result;
    const std::unique_ptr<GSettingsSchema, SchemaUnref> schema(
        g_settings_schema_source_lookup(source, SoundSchema, TRUE));
    if (!schema) return result;
    const std::unique_ptr<GSettings, ObjectUnref> settings(g_settings_new_full(schema.get(), nullptr, nullptr));

    if (const Value name = KeyValue(schema.get(), settings.get(), "theme-name", G_VARIANT_TYPE_STRING)) {
        const char* theme = g_variant_get_string(name.get(), nullptr);
        if (*theme) result.themeName = theme;
    }
    if (const Value on = KeyValue(schema.get(), settings.get(), "event-sounds", G_VARIANT_TYPE_BOOLEAN))
        result.eventSounds = g_variant_get_boolean(on.get());
    return result;
}

}  // namespace platform
