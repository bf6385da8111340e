#pragma once
// A desktop file manager for tests: a bus daemon of the test's own (never the
// desktop's session bus) and a stand-in that owns org.freedesktop.FileManager1
// there and records what ShowItems was given. The bus starts no service by
// itself, so no real file manager can ever be launched.
#include <QByteArray>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <mutex>
#include <string>
#include <vector>

namespace quillon::test {

// dbus-daemon with a configuration of its own: a socket in a temporary
// folder, no service directories. address() is empty when it did not start.
class PrivateBus {
public:
    PrivateBus() {
        const QString config = folder_.filePath("bus.conf");
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly)) return;
        file.write(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=)" + folder_.path().toUtf8() + R"(</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)");
        file.close();
        // Found where it is installed too: some tests give PATH a folder of their own.
        QString program = QStandardPaths::findExecutable("dbus-daemon");
        if (program.isEmpty())
            program = QStandardPaths::findExecutable("dbus-daemon",
                                                     {"/usr/local/bin", "/usr/bin", "/bin"});
        if (program.isEmpty()) return;
        daemon_.start(program, {"--config-file=" + config, "--nofork", "--print-address"});
        if (!daemon_.waitForStarted(5000)) return;
        while (!daemon_.canReadLine() && daemon_.waitForReadyRead(5000)) {
        }
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    ~PrivateBus() {
        if (daemon_.state() == QProcess::NotRunning) return;
        daemon_.terminate();
        if (!daemon_.waitForFinished(3000)) {
            daemon_.kill();
            daemon_.waitForFinished(3000);
        }
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    const QString& address() const { return address_; }

private:
    QTemporaryDir folder_;
    QProcess daemon_;
    QString address_;
};

// What a ShowItems call carried.
struct ShowItemsCall {
    QStringList uris;
    QString startupId;
};

// Owns org.freedesktop.FileManager1 on the bus at `address` and answers
// ShowItems (with an error when `failing`). The bus delivers on its own
// thread: calls() copies under the lock.
class FakeFileManager : public QDBusVirtualObject {
public:
    explicit FakeFileManager(const QString& address, bool failing = false)
        : name_("fake-file-manager-" + QString::number(++serial())), failing_(failing) {
        QDBusConnection bus = QDBusConnection::connectToBus(address, name_);
        registered_ = bus.isConnected() &&
                      bus.registerVirtualObject("/org/freedesktop/FileManager1", this) &&
                      bus.registerService("org.freedesktop.FileManager1");
    }
    ~FakeFileManager() override {
        QDBusConnection bus(name_);
        bus.unregisterService("org.freedesktop.FileManager1");
        bus.unregisterObject("/org/freedesktop/FileManager1");
        QDBusConnection::disconnectFromBus(name_);
    }
    FakeFileManager(const FakeFileManager&) = delete;
    FakeFileManager& operator=(const FakeFileManager&) = delete;

    bool registered() const { return registered_; }
    std::vector<ShowItemsCall> calls() const {
        const std::lock_guard lock(mutex_);
        return calls_;
    }

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != "org.freedesktop.FileManager1" ||
            message.member() != "ShowItems")
            return false;
        const QList<QVariant> arguments = message.arguments();
        {
            const std::lock_guard lock(mutex_);
            calls_.push_back({arguments.value(0).toStringList(), arguments.value(1).toString()});
        }
        connection.send(failing_ ? message.createErrorReply(QDBusError::Failed, "cannot show")
                                 : message.createReply());
        return true;
    }

private:
    static int& serial() {
        static int n = 0;
        return n;
    }
    QString name_;
    bool failing_;
    bool registered_ = false;
    mutable std::mutex mutex_;
    std::vector<ShowItemsCall> calls_;
};

// The bytes a file:// address stands for ("file:///a%20b" -> "/a b"); the
// address itself must be plain ASCII, as a URI is.
inline std::string PathOfUri(const QString& uri) {
    const QByteArray ascii = uri.toLatin1();
    if (QString::fromLatin1(ascii) != uri || !ascii.startsWith("file://") || ascii.contains(' '))
        return "[not a plain file URI] " + uri.toStdString();
    return QByteArray::fromPercentEncoding(ascii.mid(7)).toStdString();
}

} // namespace quillon::test
