#pragma once

#include <QString>

namespace corvale {

// The application's D-Bus face: freedesktop's org.freedesktop.Application under the name of
// its desktop entry, which the bus starts on demand (the entry is DBusActivatable). The agent
// hands extractions to it through Open; a second launch forwards its URLs the same way.
namespace ApplicationProtocol {

inline const QString serviceName = QStringLiteral("com.ostrevan.corvale");
inline const QString objectPath = QStringLiteral("/com/ostrevan/corvale");
inline const QString interfaceName = QStringLiteral("org.freedesktop.Application");
// Open(as uris, a{sv} platform_data)
inline const QString open = QStringLiteral("Open");
// Activate(a{sv} platform_data)
inline const QString activate = QStringLiteral("Activate");
// The argument the bus starts the application with: it then waits for the call that started
// it instead of showing its start window on its own. GLib's applications use the same one.
inline const QString activatedByBusArgument = QStringLiteral("--gapplication-service");

}  // namespace ApplicationProtocol
}  // namespace corvale
