#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QString>

namespace corvale {

class SpacePreviewService;

// org.gnome.NautilusPreviewer2 as GNOME Files calls it: ShowFile (with or without the
// activation token that newer releases add), Close, the SelectionEvent signal, and the
// Visible and ParentHandle properties, whose changes the bus hears of (the file manager
// reads Visible from its cache, and keeps the preview in step with its selection only while
// it reads true).
class NautilusPreviewerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.NautilusPreviewer2")
    Q_PROPERTY(bool Visible READ visible)
    Q_PROPERTY(QString ParentHandle READ parentHandle)

public:
    static inline const QString interfaceName = QStringLiteral("org.gnome.NautilusPreviewer2");

    // `bus` and `objectPath`: where the service object is registered, for the property signals.
    NautilusPreviewerAdaptor(SpacePreviewService* service, QDBusConnection bus, QString objectPath);

    bool visible() const;
    QString parentHandle() const;

public slots:
    void ShowFile(const QString& uri, const QString& windowHandle, bool closeIfShowing);
    void ShowFile(const QString& uri, const QString& windowHandle, bool closeIfShowing, const QString& activationToken);
    void Close();

signals:
    void SelectionEvent(uint direction);

private:
    void propertyChanged(const QString& name, const QVariant& value);

    SpacePreviewService* service_;
    QDBusConnection bus_;
    QString objectPath_;
};

}  // namespace corvale
