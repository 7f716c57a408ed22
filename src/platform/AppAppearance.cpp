/*
 * Maps the appearance choice to and from its stored text and picker rows, and keeps the live
 * setting in step with the preference store and the platform's colour scheme. Changes from either
 * source go through apply(), which updates both values and emits only the signals whose values
 * actually changed; darkChanged fires only when the computed dark() flips. setRaw writes to the
 * store when one is set and relies on the store's change callback to reload; without a store it
 * applies the choice directly.
 */
#include "AppAppearance.h"

#include "Preferences.h"

#include <QGuiApplication>
#include <QStyleHints>
#include <QVariantMap>

namespace qv {

namespace appearance {

QString rawValue(AppAppearance value)
{
    switch (value) {
    case AppAppearance::System:
        return QStringLiteral("system");
    case AppAppearance::Light:
        return QStringLiteral("light");
    case AppAppearance::Dark:
        return QStringLiteral("dark");
    }
    // Reached only for a value outside the three enumerators, which falls back to the system text.
    return QStringLiteral("system");
}

std::optional<AppAppearance> fromRawValue(const QString &raw)
{
    // A linear scan over the three cases comparing exact text, so "Dark" or " dark" yields
    // nullopt.
    for (AppAppearance value : allCases) {
        if (rawValue(value) == raw)
            return value;
    }
    return std::nullopt;
}

QString rowText(AppAppearance value)
{
    switch (value) {
    case AppAppearance::System:
        return QStringLiteral("System");
    case AppAppearance::Light:
        return QStringLiteral("Light");
    case AppAppearance::Dark:
        return QStringLiteral("Dark");
    }
    return QString();
}

QVariantList rows()
{
    QVariantList out;
    // Each row pairs the picker text with the stored text, e.g. {text: "Light", value: "light"}.
    for (AppAppearance value : allCases)
        out << QVariantMap{{QStringLiteral("text"), rowText(value)}, {QStringLiteral("value"), rawValue(value)}};
    return out;
}

bool isDark(AppAppearance value, bool systemDark)
{
    switch (value) {
    case AppAppearance::System:
        return systemDark;
    case AppAppearance::Light:
        return false;
    case AppAppearance::Dark:
        return true;
    }
    return false;
}

} // namespace appearance

// m_systemDark is seeded from the platform before the signal is connected, so the first reading is
// right even if the scheme never changes.
AppAppearanceSetting::AppAppearanceSetting(QObject *parent) : QObject(parent), m_systemDark(platformPrefersDark())
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    // Without a QGuiApplication, qGuiApp is null and no scheme change is followed.
    if (qGuiApp) {
        connect(qGuiApp->styleHints(), &QStyleHints::colorSchemeChanged, this,
                [this](Qt::ColorScheme scheme) { setSystemDark(scheme == Qt::ColorScheme::Dark); });
    }
#endif
}

bool AppAppearanceSetting::platformPrefersDark()
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    if (qGuiApp)
        return qGuiApp->styleHints()->colorScheme() == Qt::ColorScheme::Dark;
#endif
    return false;
}

void AppAppearanceSetting::setPreferenceStore(Preferences *preferences)
{
    // follow reports whether the store actually changed; the callback reloads only on writes to
    // the appAppearance key.
    const bool changed = m_preferences.follow(this, preferences, [this](const QString &key) {
        if (prefkeys::appAppearance.is(key))
            reload();
    });
    // Setting the same store again neither emits nor reloads.
    if (!changed)
        return;
    emit preferenceStoreChanged();
    // Reloads at once so that the new store's value takes effect without waiting for a change.
    reload();
}

void AppAppearanceSetting::setRaw(const QString &raw)
{
    const std::optional<AppAppearance> value = appearance::fromRawValue(raw);
    if (!value)
        return;
    // With a store, the value is applied later by reload() through the change callback; without
    // one, the choice lives only in memory.
    if (m_preferences)
        m_preferences->set(prefkeys::appAppearance, raw); // reload() follows the change
    else
        apply(*value, m_systemDark);
}

void AppAppearanceSetting::setSystemDark(bool dark) { apply(m_value, dark); }

void AppAppearanceSetting::reload()
{
    AppAppearance value = AppAppearance::System;
    if (m_preferences) {
        const QString stored = m_preferences->get(prefkeys::appAppearance);
        // A missing or unknown stored text becomes System.
        value = appearance::fromRawValue(stored).value_or(AppAppearance::System);
    }
    apply(value, m_systemDark);
}

void AppAppearanceSetting::apply(AppAppearance value, bool systemDark)
{
    // Captured before anything changes so that a flip of dark() can be detected; e.g. with System,
    // systemDark going false to true emits systemDarkChanged and darkChanged but not rawChanged,
    // while with Dark the same change emits only systemDarkChanged.
    const bool wasDark = dark();
    const bool rawChange = value != m_value;
    const bool systemChange = systemDark != m_systemDark;
    m_value = value;
    m_systemDark = systemDark;
    if (rawChange)
        emit rawChanged();
    if (systemChange)
        emit systemDarkChanged();
    if (wasDark != dark())
        emit darkChanged();
}

} // namespace qv
