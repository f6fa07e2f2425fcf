#pragma once

#include <QString>

namespace corvale {

// The agent's D-Bus face, as the preview calls it and the agent serves it.
namespace AgentProtocol {

inline const QString serviceName = QStringLiteral("R4XN2PQ8LD.com.ostrevan.corvale.agent");
inline const QString objectPath = QStringLiteral("/com/ostrevan/corvale/agent");
inline const QString interfaceName = QStringLiteral("com.ostrevan.corvale.CorvaleAgentProtocol");
// RequestExtraction(s archivePath, as items) → b; an empty list means the whole archive.
inline const QString requestExtraction = QStringLiteral("RequestExtraction");
// OpenSupportPage() → b
inline const QString openSupportPage = QStringLiteral("OpenSupportPage");

}  // namespace AgentProtocol
}  // namespace corvale
