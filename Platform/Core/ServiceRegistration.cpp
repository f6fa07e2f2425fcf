#include "Platform/Core/ServiceRegistration.h"

#include "Platform/Core/AgentProtocol.h"
#include "Platform/Core/ApplicationProtocol.h"
#include "Platform/Core/BundleInfo.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

namespace corvale {

namespace {

// The bus reads Exec= twice: its file reader takes backslash escapes of its own and rejects
// the whole file at any other backslash, then it splits the value like a shell. Plain text is
// double-quoted; text with a character that a shell would take inside double quotes goes in
// single quotes, which need no backslash; text that holds a single quote or a backslash is
// escaped for the shell, and every backslash doubled for the reader.
QString quotedForBus(const QString& text)
{
    const auto special = [](QChar c) { return c == u'"' || c == u'\\' || c == u'$' || c == u'`'; };
    if (std::none_of(text.begin(), text.end(), special))
        return u'"' + text + u'"';
    if (!text.contains(u'\'') && !text.contains(u'\\'))
        return u'\'' + text + u'\'';
    QString quoted = QStringLiteral("\"");
    for (QChar c : text) {
        if (special(c))
            quoted += QStringLiteral("\\\\");
        quoted += c == u'\\' ? QStringLiteral("\\\\") : QString(c);
    }
    return quoted + u'"';
}

}  // namespace

ServiceRegistration::ServiceRegistration(QString serviceName, QString jobDescription, QString executable, QString servicesFolder,
                                         std::optional<QDBusConnection> bus, QStringList arguments)
    : serviceName_(std::move(serviceName))
    , jobDescription_(std::move(jobDescription))
    , executable_(std::move(executable))
    , servicesFolder_(std::move(servicesFolder))
    , bus_(std::move(bus))
    , arguments_(std::move(arguments))
{
}

QString ServiceRegistration::userServicesFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath(QStringLiteral("dbus-1/services"));
}

ServiceRegistration ServiceRegistration::agent()
{
    const QDir bundle(BundleInfo::bundleRoot());
    // Without a connected session bus the object is given none: status() then judges by the files
    // alone and reloadBus() does nothing.
    QDBusConnection bus = QDBusConnection::sessionBus();
    return ServiceRegistration(AgentProtocol::serviceName, bundle.filePath(QStringLiteral("share/corvale/com.ostrevan.corvale.agent.plist")),
                               bundle.filePath(QStringLiteral("libexec/corvale/corvale-agent")), userServicesFolder(),
                               bus.isConnected() ? std::optional<QDBusConnection>(bus) : std::nullopt);
}

ServiceRegistration ServiceRegistration::application()
{
    const QDir bundle(BundleInfo::bundleRoot());
    QDBusConnection bus = QDBusConnection::sessionBus();
    return ServiceRegistration(ApplicationProtocol::serviceName, bundle.filePath(QStringLiteral("share/corvale/com.ostrevan.corvale.service")),
                               bundle.filePath(QStringLiteral("bin/corvale")), userServicesFolder(),
                               bus.isConnected() ? std::optional<QDBusConnection>(bus) : std::nullopt,
                               {ApplicationProtocol::activatedByBusArgument});
}

QString ServiceRegistration::serviceFilePath() const
{
    return QDir(servicesFolder_).filePath(serviceName_ + QStringLiteral(".service"));
}

// The order matters: a missing job description is reported even if a service file is installed,
// and the bus is asked only once both files are known to exist.
ServiceRegistration::Status ServiceRegistration::status() const
{
    if (!QFileInfo(jobDescription_).isFile())
        return Status::notFound;
    if (!QFileInfo::exists(serviceFilePath()))
        return Status::notRegistered;
    if (!bus_)
        return Status::enabled;
    const QDBusReply<QStringList> names = bus_->interface()->activatableServiceNames();
    // An invalid reply, as from a failed bus call, also ends as requiresApproval.
    return names.isValid() && names.value().contains(serviceName_) ? Status::enabled : Status::requiresApproval;
}

std::optional<QByteArray> ServiceRegistration::serviceFileContents(QString& error) const
{
    QFile description(jobDescription_);
    if (!description.open(QIODevice::ReadOnly | QIODevice::Text)) {
        error = QStringLiteral("The job description %1 cannot be read: %2").arg(jobDescription_, description.errorString());
        return std::nullopt;
    }
    QByteArray contents;
    bool execWritten = false;
    // Text that ends in a newline splits into one empty piece too many. Skipping empty lines keeps
    // that from adding a blank line, and drops the template's own blank lines as well.
    for (const QByteArray& line : description.readAll().split('\n')) {
        // The template's own value is discarded; its Exec= line only marks where the real command
        // goes. Each argument is quoted separately, so one that contains spaces stays one word.
        if (line.trimmed().startsWith("Exec=")) {
            QString exec = quotedForBus(executable_);
            for (const QString& argument : arguments_)
                exec += u' ' + quotedForBus(argument);
            contents += "Exec=" + exec.toUtf8() + '\n';
            execWritten = true;
        } else if (!line.isEmpty()) {
            contents += line + '\n';
        }
    }
    // Without this check a template lacking the line would yield a service file that names no
    // program to start.
    if (!execWritten) {
        error = QStringLiteral("The job description %1 has no Exec= line").arg(jobDescription_);
        return std::nullopt;
    }
    return contents;
}

bool ServiceRegistration::registerService(QString& error)
{
    const std::optional<QByteArray> contents = serviceFileContents(error);
    if (!contents)
        return false;
    if (!QDir().mkpath(servicesFolder_)) {
        error = QStringLiteral("The folder %1 cannot be created").arg(servicesFolder_);
        return false;
    }
    // Written beside its place and renamed over it, so that the bus never reads half a file.
    QSaveFile file(serviceFilePath());
    // The chain stops at the first step that fails. Until commit() succeeds, a service file
    // already in place stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(*contents) != contents->size() || !file.commit()) {
        error = QStringLiteral("%1: %2").arg(serviceFilePath(), file.errorString());
        return false;
    }
    reloadBus();
    return true;
}

bool ServiceRegistration::unregisterService(QString& error)
{
    QFile file(serviceFilePath());
    // A file that is already gone counts as success, so unregistering twice does no harm.
    if (file.exists() && !file.remove()) {
        error = QStringLiteral("%1: %2").arg(serviceFilePath(), file.errorString());
        return false;
    }
    reloadBus();
    return true;
}

// The call waits for the bus to answer, but the answer is not examined: a failed reload does not
// turn a written or removed file into a failure.
void ServiceRegistration::reloadBus() const
{
    // The bus would notice the change by itself sooner or later; asking makes it now, so that
    // the status read next is already the new one.
    if (bus_)
        bus_->call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                                  QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ReloadConfig")));
}

}  // namespace corvale
