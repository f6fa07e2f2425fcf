// The system's previewer in the tests: a program that the bus starts for the file manager's
// previewer name from a system services folder. It answers the calls the file manager makes
// first and writes each file it was asked to show into the file named by its argument, so a
// test sees who answered Space.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QFile>
#include <QObject>

class StandInPreviewer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.NautilusPreviewer2")
public:
    explicit StandInPreviewer(QString record) : record_(std::move(record)) {}

public slots:
    void ShowFile(const QString& uri, const QString&, bool)
    {
        QFile file(record_);
        if (file.open(QIODevice::WriteOnly | QIODevice::Append))
            file.write(uri.toUtf8() + '\n');
    }
    void Close() { QCoreApplication::quit(); }

private:
    QString record_;
};

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 2)
        return 2;
    StandInPreviewer previewer(QString::fromLocal8Bit(argv[1]));
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(QStringLiteral("/org/gnome/NautilusPreviewer"), &previewer, QDBusConnection::ExportAllSlots)
        || !bus.registerService(QStringLiteral("org.gnome.NautilusPreviewer")))
        return 1;
    return application.exec();
}

#include "StandInPreviewer.moc"
