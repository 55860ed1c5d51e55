// Probes the display servers and the installed platform plugins.
#include "platform/qt/platform_choice.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QStringList>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace platform {
namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(separator, start), text.size());
        if (end > start) parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// The plugin's file name in a "platforms" folder.
QString PluginFileName(const std::string& plugin) {
    // The plain Wayland client is built as "wayland-generic".
    const std::string stem = plugin == "wayland" ? "wayland-generic" : plugin;
    return QStringLiteral("libq%1.so").arg(QString::fromStdString(stem));
}

bool PluginInstalled(const std::string& plugin) {
    QStringList folders;
    for (const std::string& folder : Split(Environment("QT_QPA_PLATFORM_PLUGIN_PATH"), ':'))
        folders << QString::fromStdString(folder);
    for (const QString& root : QCoreApplication::libraryPaths())
        folders << root + QStringLiteral("/platforms");
    folders << QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms");
    for (const QString& folder : folders)
        if (QFileInfo::exists(folder + QLatin1Char('/') + PluginFileName(plugin))) return true;
    return false;
}

bool XServerAnswers() {
    if (Environment("DISPLAY").empty()) return false;
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(xcb_connect(nullptr, nullptr),
                                                                                  &xcb_disconnect);
    return connection && xcb_connection_has_error(connection.get()) == 0;
}

// A socket descriptor, closed when it goes.
struct Socket {
    int descriptor;
    ~Socket() {
        if (descriptor >= 0) close(descriptor);
    }
};

bool WaylandCompositorAnswers() {
    const std::string name = Environment("WAYLAND_DISPLAY");
    if (name.empty()) return false;
    const std::string runtime = Environment("XDG_RUNTIME_DIR");
    if (name.front() != '/' && runtime.empty()) return false;
    const std::string path = name.front() == '/' ? name : runtime + "/" + name;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);

    const Socket probe{socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    return probe.descriptor >= 0 &&
           connect(probe.descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

// One QT_QPA_PLATFORM entry, "name" or "name:options".
bool Usable(const std::string& entry) {
    const std::string plugin = entry.substr(0, entry.find(':'));
    if (plugin.empty() || !PluginInstalled(plugin)) return false;
    if (plugin == "xcb") return XServerAnswers();
    if (plugin.starts_with("wayland")) return WaylandCompositorAnswers();
    return true;  // offscreen, minimal, vnc, ...: no server to ask
}

}  // namespace

std::optional<std::string> ChooseQtPlatform() {
    const std::string requested = Environment("QT_QPA_PLATFORM");
    const std::vector<std::string> candidates =
        requested.empty() ? std::vector<std::string>{"xcb", "wayland"} : Split(requested, ';');
    std::string chosen;
    for (const std::string& entry : candidates) {
        if (!Usable(entry)) continue;
        if (!chosen.empty()) chosen += ';';
        chosen += entry;
    }
    if (chosen.empty()) return std::nullopt;
    return chosen;
}

}  // namespace platform
