#pragma once

#include "Preferences.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

namespace qv {

// Keeps the remembered recorder across launches: "SelectedDeviceName" (default "none") and
// "SelectedDeviceIdentifier" (default empty). The device service never touches these keys; the
// app shell loads them into it once and stores its changes.
namespace remembereddevice {

inline constexpr const char *NameKey = "SelectedDeviceName";
inline constexpr const char *IdentifierKey = "SelectedDeviceIdentifier";

// Stored text to the service's value: trimmed, and "none" / absent when nothing is left.
QString loadedName(const QString &stored);
std::optional<QString> loadedIdentifier(const QString &stored);
// The service's value to the stored text: "none" / empty for an absent value.
QString storedName(const std::optional<QString> &name);
QString storedIdentifier(const std::optional<QString> &identifier);

} // namespace remembereddevice

// Binds the two preferences to a device service through its properties selectedDeviceName and
// selectedDeviceIdentifier (optional texts as QVariant, each with a NOTIFY signal).
class RememberedDeviceStore : public QObject
{
    Q_OBJECT
public:
    explicit RememberedDeviceStore(Preferences &preferences, QObject *parent = nullptr);

    // Loads the stored device into the service, then stores every change the service makes.
    // Returns false when the service lacks either property.
    bool attach(QObject *service);

private slots:
    void storeName();
    void storeIdentifier();

private:
    Preferences &m_preferences;
    QPointer<QObject> m_service;
};

} // namespace qv
