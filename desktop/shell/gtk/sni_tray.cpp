#include "desktop/shell/gtk/sni_tray.h"

#include <fmt/format.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>
#include <unistd.h>

#include <atomic>

#include "desktop/result.h"

namespace plovern_lib::shell {

namespace {

constexpr const char* item_xml = R"xml(<node>
 <interface name="org.kde.StatusNotifierItem">
  <method name="Activate"><arg type="i" direction="in"/><arg type="i" direction="in"/></method>
  <method name="SecondaryActivate"><arg type="i" direction="in"/><arg type="i" direction="in"/></method>
  <method name="ContextMenu"><arg type="i" direction="in"/><arg type="i" direction="in"/></method>
  <method name="Scroll"><arg type="i" direction="in"/><arg type="s" direction="in"/></method>
  <property name="Category" type="s" access="read"/>
  <property name="Id" type="s" access="read"/>
  <property name="Title" type="s" access="read"/>
  <property name="Status" type="s" access="read"/>
  <property name="IconName" type="s" access="read"/>
  <property name="IconPixmap" type="a(iiay)" access="read"/>
  <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
  <property name="ItemIsMenu" type="b" access="read"/>
  <property name="Menu" type="o" access="read"/>
  <signal name="NewIcon"/>
 </interface>
</node>)xml";

constexpr const char* menu_xml = R"xml(<node>
 <interface name="com.canonical.dbusmenu">
  <method name="GetLayout">
   <arg type="i" direction="in"/><arg type="i" direction="in"/><arg type="as" direction="in"/>
   <arg type="u" direction="out"/><arg type="(ia{sv}av)" direction="out"/>
  </method>
  <method name="GetGroupProperties">
   <arg type="ai" direction="in"/><arg type="as" direction="in"/><arg type="a(ia{sv})" direction="out"/>
  </method>
  <method name="GetProperty">
   <arg type="i" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="out"/>
  </method>
  <method name="Event">
   <arg type="i" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="in"/><arg type="u" direction="in"/>
  </method>
  <method name="EventGroup"><arg type="a(isvu)" direction="in"/><arg type="ai" direction="out"/></method>
  <method name="AboutToShow"><arg type="i" direction="in"/><arg type="b" direction="out"/></method>
  <method name="AboutToShowGroup">
   <arg type="ai" direction="in"/><arg type="ai" direction="out"/><arg type="ai" direction="out"/>
  </method>
  <property name="Version" type="u" access="read"/>
  <property name="TextDirection" type="s" access="read"/>
  <property name="Status" type="s" access="read"/>
  <property name="IconThemePath" type="as" access="read"/>
  <signal name="LayoutUpdated"><arg type="u"/><arg type="i"/></signal>
 </interface>
</node>)xml";

std::atomic<int> item_count{0};

class Tray final : public SniTray {
 public:
  explicit Tray(TraySpec tray_spec) : spec_(std::move(tray_spec)) {}
  ~Tray() override {
    if (!connection_) return;
    if (watch_ != 0) g_bus_unwatch_name(watch_);
    if (owner_ != 0) g_bus_unown_name(owner_);
    if (item_id_ != 0) g_dbus_connection_unregister_object(connection_, item_id_);
    if (menu_id_ != 0) g_dbus_connection_unregister_object(connection_, menu_id_);
    g_object_unref(connection_);
  }

  Result<void> start() {
    auto pixmap = decode_tray_png(spec_.png);
    if (!pixmap) return std::unexpected(pixmap.error());
    pixmap_ = std::move(*pixmap);
    GError* error = nullptr;
    connection_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!connection_) {
      // No session bus: there can be no tray host either.
      g_clear_error(&error);
      return {};
    }
    static GDBusNodeInfo* item_info = g_dbus_node_info_new_for_xml(item_xml, nullptr);
    static GDBusNodeInfo* menu_info = g_dbus_node_info_new_for_xml(menu_xml, nullptr);
    static const GDBusInterfaceVTable item_table = {&Tray::item_call, &Tray::item_property, nullptr, {}};
    static const GDBusInterfaceVTable menu_table = {&Tray::menu_call, &Tray::menu_property, nullptr, {}};
    item_id_ = g_dbus_connection_register_object(connection_, "/StatusNotifierItem", item_info->interfaces[0],
                                                 &item_table, this, nullptr, nullptr);
    menu_id_ = g_dbus_connection_register_object(connection_, "/MenuBar", menu_info->interfaces[0],
                                                 &menu_table, this, nullptr, nullptr);
    name_ = fmt::format("org.kde.StatusNotifierItem-{}-{}", ::getpid(), ++item_count);
    owner_ = g_bus_own_name_on_connection(connection_, name_.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE, nullptr,
                                          nullptr, nullptr, nullptr);
    // Register now and whenever a tray host (re)appears; none is no failure.
    watch_ = g_bus_watch_name_on_connection(connection_, "org.kde.StatusNotifierWatcher",
                                            G_BUS_NAME_WATCHER_FLAGS_NONE, &Tray::watcher_appeared, nullptr,
                                            this, nullptr);
    return {};
  }

  Result<void> set_icon(std::string_view png) override {
    auto pixmap = decode_tray_png(png);
    if (!pixmap) return std::unexpected(pixmap.error());
    pixmap_ = std::move(*pixmap);
    if (connection_)
      g_dbus_connection_emit_signal(connection_, nullptr, "/StatusNotifierItem", "org.kde.StatusNotifierItem",
                                    "NewIcon", nullptr, nullptr);
    return {};
  }

  std::string bus_name() const override { return connection_ ? name_ : std::string(); }

 private:
  static void watcher_appeared(GDBusConnection* connection, const gchar*, const gchar* owner, gpointer self) {
    auto* tray = static_cast<Tray*>(self);
    g_dbus_connection_call(connection, owner, "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
                           "RegisterStatusNotifierItem", g_variant_new("(s)", tray->name_.c_str()), nullptr,
                           G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
  }

  GVariant* icon_pixmap() const {
    GVariantBuilder list;
    g_variant_builder_init(&list, G_VARIANT_TYPE("a(iiay)"));
    GVariant* bytes =
        g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, pixmap_.argb.data(), pixmap_.argb.size(), 1);
    g_variant_builder_add(&list, "(ii@ay)", pixmap_.width, pixmap_.height, bytes);
    return g_variant_builder_end(&list);
  }

  static GVariant* item_property(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                 const gchar* name, GError**, gpointer self) {
    auto* tray = static_cast<Tray*>(self);
    std::string_view property = name;
    if (property == "Category") return g_variant_new_string("ApplicationStatus");
    if (property == "Id") return g_variant_new_string("plovern");
    if (property == "Title") return g_variant_new_string(tray->spec_.tooltip.c_str());
    if (property == "Status") return g_variant_new_string("Active");
    if (property == "IconName") return g_variant_new_string("");
    if (property == "IconPixmap") return tray->icon_pixmap();
    if (property == "ItemIsMenu") return g_variant_new_boolean(tray->spec_.menu_on_left_click);
    if (property == "Menu") return g_variant_new_object_path("/MenuBar");
    if (property == "ToolTip") {
      GVariantBuilder none;
      g_variant_builder_init(&none, G_VARIANT_TYPE("a(iiay)"));
      return g_variant_new("(sa(iiay)ss)", "", &none, tray->spec_.tooltip.c_str(), "");
    }
    return nullptr;
  }

  static void item_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                        GVariant*, GDBusMethodInvocation* invocation, gpointer self) {
    auto* tray = static_cast<Tray*>(self);
    std::string_view name = method;
    g_dbus_method_invocation_return_value(invocation, nullptr);
    if (!tray->spec_.on_click) return;
    // The host reports a finished click: the button went down and came up.
    auto click = [&](TrayEvent::Button button) {
      tray->spec_.on_click({TrayEvent::Kind::click, button, TrayEvent::State::down});
      tray->spec_.on_click({TrayEvent::Kind::click, button, TrayEvent::State::up});
    };
    if (name == "Activate")
      click(TrayEvent::Button::left);
    else if (name == "SecondaryActivate")
      click(TrayEvent::Button::middle);
    else if (name == "ContextMenu")
      click(TrayEvent::Button::right);
  }

  // Menu entries get the ids 1, 2, 3 ... in their order; the root is 0.
  GVariant* menu_item(int id) const {
    GVariantBuilder properties;
    g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
    GVariantBuilder children;
    g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
    if (id == 0) {
      g_variant_builder_add(&properties, "{sv}", "children-display", g_variant_new_string("submenu"));
      for (std::size_t i = 0; i < spec_.menu.size(); ++i)
        g_variant_builder_add(&children, "v", menu_item(static_cast<int>(i) + 1));
    } else {
      const MenuItem& item = spec_.menu[static_cast<std::size_t>(id - 1)];
      if (item.separator) {
        g_variant_builder_add(&properties, "{sv}", "type", g_variant_new_string("separator"));
      } else {
        g_variant_builder_add(&properties, "{sv}", "label", g_variant_new_string(item.text.c_str()));
        g_variant_builder_add(&properties, "{sv}", "enabled", g_variant_new_boolean(TRUE));
      }
    }
    return g_variant_new("(ia{sv}av)", id, &properties, &children);
  }

  static void menu_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                        GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
    auto* tray = static_cast<Tray*>(self);
    std::string_view name = method;
    int count = static_cast<int>(tray->spec_.menu.size());
    if (name == "GetLayout") {
      gint32 parent = 0, depth = 0;
      g_variant_get(parameters, "(ii@as)", &parent, &depth, nullptr);
      if (parent < 0 || parent > count) parent = 0;
      g_dbus_method_invocation_return_value(invocation,
                                            g_variant_new("(u@(ia{sv}av))", 1u, tray->menu_item(parent)));
    } else if (name == "GetGroupProperties") {
      GVariantBuilder out;
      g_variant_builder_init(&out, G_VARIANT_TYPE("a(ia{sv})"));
      GVariantIter* ids = nullptr;
      g_variant_get(parameters, "(ai@as)", &ids, nullptr);
      gint32 id = 0;
      while (g_variant_iter_next(ids, "i", &id)) {
        if (id < 0 || id > count) continue;
        GVariant* item = tray->menu_item(id);
        GVariant* properties = g_variant_get_child_value(item, 1);
        g_variant_builder_add(&out, "(i@a{sv})", id, properties);
        g_variant_unref(properties);
        g_variant_unref(g_variant_ref_sink(item));
      }
      g_variant_iter_free(ids);
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(a(ia{sv}))", &out));
    } else if (name == "GetProperty") {
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", g_variant_new_string("")));
    } else if (name == "Event") {
      gint32 id = 0;
      const gchar* event = nullptr;
      g_variant_get(parameters, "(i&s@vu)", &id, &event, nullptr, nullptr);
      g_dbus_method_invocation_return_value(invocation, nullptr);
      if (std::string_view(event) == "clicked" && id >= 1 && id <= count && tray->spec_.on_menu) {
        const MenuItem& item = tray->spec_.menu[static_cast<std::size_t>(id - 1)];
        if (!item.separator) tray->spec_.on_menu(item.id);
      }
    } else if (name == "EventGroup") {
      g_dbus_method_invocation_return_value(
          invocation, g_variant_new("(@ai)", g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0)));
    } else if (name == "AboutToShow") {
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", FALSE));
    } else if (name == "AboutToShowGroup") {
      g_dbus_method_invocation_return_value(
          invocation, g_variant_new("(@ai@ai)", g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0),
                                    g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0)));
    } else {
      g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD,
                                            "unknown method");
    }
  }

  static GVariant* menu_property(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                 const gchar* name, GError**, gpointer) {
    std::string_view property = name;
    if (property == "Version") return g_variant_new_uint32(3);
    if (property == "TextDirection") return g_variant_new_string("ltr");
    if (property == "Status") return g_variant_new_string("normal");
    if (property == "IconThemePath") return g_variant_new_strv(nullptr, 0);
    return nullptr;
  }

  TraySpec spec_;
  Pixmap pixmap_;
  GDBusConnection* connection_ = nullptr;
  std::string name_;
  guint item_id_ = 0, menu_id_ = 0, owner_ = 0, watch_ = 0;
};

}  // namespace

Result<Pixmap> decode_tray_png(std::string_view png) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  if (!loader) return std::unexpected(std::string("PNG images can't be decoded here"));
  GError* error = nullptr;
  bool ok =
      gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(png.data()), png.size(), &error) &&
      gdk_pixbuf_loader_close(loader, &error);
  if (!ok) {
    std::string why = error ? error->message : "the image does not decode";
    g_clear_error(&error);
    g_object_unref(loader);
    return std::unexpected(fmt::format("the tray image can't be decoded: {}", why));
  }
  GdkPixbuf* image = gdk_pixbuf_loader_get_pixbuf(loader);
  if (!image) {
    g_object_unref(loader);
    return std::unexpected(std::string("the tray image can't be decoded"));
  }
  Pixmap out;
  out.width = gdk_pixbuf_get_width(image);
  out.height = gdk_pixbuf_get_height(image);
  int channels = gdk_pixbuf_get_n_channels(image);
  int stride = gdk_pixbuf_get_rowstride(image);
  bool alpha = gdk_pixbuf_get_has_alpha(image);
  const guchar* pixels = gdk_pixbuf_read_pixels(image);
  out.argb.reserve(static_cast<std::size_t>(out.width * out.height * 4));
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      const guchar* p = pixels + y * stride + x * channels;
      out.argb.push_back(static_cast<char>(alpha ? p[3] : 255));
      out.argb.push_back(static_cast<char>(p[0]));
      out.argb.push_back(static_cast<char>(p[1]));
      out.argb.push_back(static_cast<char>(p[2]));
    }
  g_object_unref(loader);
  return out;
}

Result<std::unique_ptr<SniTray>> make_sni_tray(TraySpec tray_spec) {
  auto tray = std::make_unique<Tray>(std::move(tray_spec));
  if (auto started = tray->start(); !started) return std::unexpected(started.error());
  return std::unique_ptr<SniTray>(std::move(tray));
}

}  // namespace plovern_lib::shell
