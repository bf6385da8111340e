#include "platform/filemanager.h"
#include "platform/desktop.h"
#include "platform/paths.h"
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QObject>

namespace quillon {

namespace {

constexpr const char* kService = "org.freedesktop.FileManager1";
constexpr const char* kObjectPath = "/org/freedesktop/FileManager1";
constexpr const char* kInterface = "org.freedesktop.FileManager1";
// A file manager that is not running yet is started by the bus first, which
// can take a few seconds; the window goes on meanwhile.
constexpr int kAnswerTimeoutMs = 10'000;

std::optional<QString> g_testBusName; // the connection setBusForTesting made

QDBusConnection Bus() {
    if (g_testBusName) return QDBusConnection(*g_testBusName);
    return QDBusConnection::sessionBus();
}

// The fallback: the file's folder with the desktop's default handler.
FolderShown OpenFolderOf(const std::string& path) {
    return OpenWithDesktop(UrlForPath(ParentFolder(path))) ? FolderShown::DefaultHandler
                                                          : FolderShown::NotShown;
}

} // namespace

QStringList FileManagerUris(const std::vector<std::string>& paths) {
    QStringList uris;
    // Every byte but the unreserved ones and '/' as %XX: a name that is not
    // UTF-8 arrives as the bytes it is.
    for (const std::string& path : paths) {
        const QByteArray bytes(path.data(), static_cast<qsizetype>(path.size()));
        uris << QString::fromLatin1("file://" + bytes.toPercentEncoding("/"));
    }
    return uris;
}

void FileManagerCall::showItem(const std::string& path, Done done) {
    const auto finish = [path, done = std::move(done)](bool answered) {
        const FolderShown shown = answered ? FolderShown::FileManager : OpenFolderOf(path);
        if (done) done(shown);
    };
    const QDBusConnection bus = Bus();
    if (!bus.isConnected()) {
        finish(false);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kObjectPath, kInterface, "ShowItems");
    // No startup notification id: the file manager raises its own window.
    call << FileManagerUris({path}) << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kAnswerTimeoutMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, finish] {
        watcher->deleteLater();
        finish(!watcher->isError());
    });
}

void FileManagerCall::setBusForTesting(std::optional<QString> address) {
    if (g_testBusName) QDBusConnection::disconnectFromBus(*g_testBusName);
    g_testBusName.reset();
    if (!address) return;
    static int serial = 0;
    const QString name = QString("quillon-test-bus-%1").arg(++serial);
    QDBusConnection::connectToBus(*address, name);
    g_testBusName = name;
}

} // namespace quillon
