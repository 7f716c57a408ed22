#pragma once

#include "PreferenceWatch.h"

#include "Preferences.h"
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <optional>

namespace qv {

// The colour theme the user chose. Persists as its raw text under "appAppearance".
enum class AppAppearance { System, Light, Dark };

namespace appearance {

// Every case, in the order the pickers list them.
inline constexpr std::array<AppAppearance, 3> allCases{AppAppearance::System, AppAppearance::Light, AppAppearance::Dark};

QString rawValue(AppAppearance value);
// Exact raw text only ("dark", never "Dark").
std::optional<AppAppearance> fromRawValue(const QString &raw);
// The text of the theme's row in a picker: "System", "Light", "Dark".
QString rowText(AppAppearance value);
// Rows of a theme picker: [{text, value}] in case order, value being the stored text.
QVariantList rows();
// Dark drawing for a choice: system follows the platform's scheme.
bool isDark(AppAppearance value, bool systemDark);

} // namespace appearance

// The live appearance setting: the stored choice and what it means for drawing. The app shell binds
// Theme.dark to `dark`. The platform's scheme is read where Qt offers it (6.5 and later); before
// that, "system" draws light.
class AppAppearanceSetting : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(qv::Preferences *preferenceStore READ preferenceStore WRITE setPreferenceStore NOTIFY preferenceStoreChanged)
    // The stored text ("system", "light" or "dark"); an unknown stored text reads as "system".
    Q_PROPERTY(QString raw READ raw WRITE setRaw NOTIFY rawChanged)
    Q_PROPERTY(bool systemDark READ systemDark WRITE setSystemDark NOTIFY systemDarkChanged)
    Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)
    Q_PROPERTY(QVariantList rows READ rows CONSTANT)

public:
    explicit AppAppearanceSetting(QObject *parent = nullptr);

    Preferences *preferenceStore() const { return m_preferences; }
    void setPreferenceStore(Preferences *preferences);

    AppAppearance value() const { return m_value; }
    QString raw() const { return appearance::rawValue(m_value); }
    // Stores the text at once; an unknown text stores nothing.
    void setRaw(const QString &raw);

    bool systemDark() const { return m_systemDark; }
    // The platform's scheme; the app follows the platform by itself, tests set it by hand.
    void setSystemDark(bool dark);

    bool dark() const { return appearance::isDark(m_value, m_systemDark); }

    static QVariantList rows() { return appearance::rows(); }
    // The platform's current scheme, or light where Qt cannot tell.
    static bool platformPrefersDark();

signals:
    void preferenceStoreChanged();
    void rawChanged();
    void systemDarkChanged();
    void darkChanged();

private:
    void reload();
    void apply(AppAppearance value, bool systemDark);

    PreferenceWatch m_preferences;
    AppAppearance m_value = AppAppearance::System;
    bool m_systemDark = false;
};

} // namespace qv
