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
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/separated_list.h"

namespace platform {
namespace {

// Decides which Qt platform plugins can work here by asking two things of each candidate: whether
// its display server answers, and whether its library is in one of the plugin folders. Candidates
// come from QT_QPA_PLATFORM or, when that is empty, from the session's variables. ChooseQtPlatform
// joins those that pass both tests into a semicolon-separated list, in order. Those that fail just
// the second go to missingPlugins, which DescribeMissingPlugins turns into text for a person.
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The plugin's file name in a "platforms" folder.
std::string PluginFileName(const std::string& plugin) {
    // The plain Wayland client is built as "wayland-generic".
    return "libq" + (plugin == "wayland" ? std::string("wayland-generic") : plugin) + ".so";
}

// Where Qt looks for platform plugins in this process.
std::vector<std::string> QtPluginFolders() {
    std::vector<std::string> folders = SplitList(Environment("QT_QPA_PLATFORM_PLUGIN_PATH"), ':');
    for (const QString& root : QCoreApplication::libraryPaths())
        folders.push_back((root + QStringLiteral("/platforms")).toStdString());
    folders.push_back((QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms")).toStdString());
    return folders;
}

bool PluginInstalled(const std::string& plugin, const std::vector<std::string>& folders) {
    return std::any_of(folders.begin(), folders.end(), [&](const std::string& folder) {
        return QFileInfo::exists(QString::fromStdString(folder + "/" + PluginFileName(plugin)));
    });
}

bool XServerAnswers() {
    if (Environment("DISPLAY").empty()) return false;
    // xcb_connect hands back an object even when the connection fails, so the error is asked for
    // separately and the object is released either way.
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
    // As the Wayland client library: "wayland-0" when WAYLAND_DISPLAY is unset.
    std::string name = Environment("WAYLAND_DISPLAY");
    if (name.empty()) name = "wayland-0";
    const std::string runtime = Environment("XDG_RUNTIME_DIR");
    // A name that starts with a slash is a whole path; another needs the runtime folder, as in
    // /run/user/1000 and wayland-0 giving /run/user/1000/wayland-0.
    if (name.front() != '/' && runtime.empty()) return false;
    const std::string path = name.front() == '/' ? name : runtime + "/" + name;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A path as long as the array is refused too, since the copy below includes the terminating
    // zero.
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);

    // Connecting is the whole test: nothing is sent, and the descriptor is closed on return.
    const Socket probe{socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    return probe.descriptor >= 0 &&
           connect(probe.descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

// Whether the display server a plugin talks to answers; true for plugins
// that need none (offscreen, minimal, vnc, ...).
bool ServerAnswers(const std::string& plugin) {
    if (plugin == "xcb") return XServerAnswers();
    if (plugin.starts_with("wayland")) return WaylandCompositorAnswers();
    return true;
}

// The QT_QPA_PLATFORM entries ("name" or "name:options") Qt would try.
std::vector<std::string> Candidates() {
    const std::string requested = Environment("QT_QPA_PLATFORM");
    if (!requested.empty()) return SplitList(requested, ';');
    std::vector<std::string> candidates;
    // Wayland goes ahead of xcb, so a session that offers both yields "wayland;xcb" with X as the
    // fallback.
    if (!Environment("WAYLAND_DISPLAY").empty() || Environment("XDG_SESSION_TYPE") == "wayland")
        candidates.push_back("wayland");
    candidates.push_back("xcb");
    return candidates;
}

// What a user installs to get a plugin, where it is known.
std::string PackageOf(const std::string& plugin) {
    if (plugin.starts_with("wayland")) return "qt6-wayland";
    if (plugin == "xcb") return "libqt6gui6";
    return "";
}

}  // namespace

QtPlatformChoice ChooseQtPlatform(const std::vector<std::string>& pluginFolders) {
    QtPlatformChoice choice;
    for (const std::string& entry : Candidates()) {
        // Options are cut off for the tests, but the full entry is kept for the result: "xcb:a" is
        // tested as "xcb". Without a colon, find gives npos and the whole entry is the name.
        const std::string plugin = entry.substr(0, entry.find(':'));
        // The server is tested before the plugin file, so a plugin is reported missing just when
        // installing it could help.
        if (plugin.empty() || !ServerAnswers(plugin)) continue;
        if (!PluginInstalled(plugin, pluginFolders)) {
            choice.missingPlugins.push_back(plugin);
            continue;
        }
        if (!choice.platform.empty()) choice.platform += ';';
        choice.platform += entry;
    }
    return choice;
}

QtPlatformChoice ChooseQtPlatform() {
    return ChooseQtPlatform(QtPluginFolders());
}

std::string DescribeMissingPlugins(const QtPlatformChoice& choice) {
    std::string description;
    for (const std::string& plugin : choice.missingPlugins) {
        if (!description.empty()) description += "; ";
        // Other plugins get no server clause, because ServerAnswers accepts them without probing
        // anything.
        const std::string server = plugin == "xcb"                 ? "an X server answers, but "
                                   : plugin.starts_with("wayland") ? "a Wayland compositor answers, but "
                                                                   : "";
        description +=
            server + "Qt's \"" + plugin + "\" platform plugin (" + PluginFileName(plugin) + ") is not installed";
        if (const std::string package = PackageOf(plugin); !package.empty())
            description += " (package " + package + ")";
    }
    return description;
}

}  // namespace platform
