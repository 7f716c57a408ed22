/*
 * Converts the user role to and from its stored text, and reads the current role from the
 * preferences.
 */
#include "UserRole.h"

#include "PreferenceKeys.h"
#include "Preferences.h"

namespace qv {

QString userrole::rawValue(UserRole role)
{
    // Any role other than participant is written as "leader".
    return role == UserRole::participant ? QStringLiteral("participant") : QStringLiteral("leader");
}

std::optional<UserRole> userrole::fromRawValue(const QString &text)
{
    // Strict parsing: any other text, including empty text, gives nullopt.
    if (text == QLatin1String("participant"))
        return UserRole::participant;
    if (text == QLatin1String("leader"))
        return UserRole::leader;
    return std::nullopt;
}

UserRole userRoleOf(const QString &storedText)
{
    // Lenient parsing: any text other than "participant", including an empty or unset preference,
    // counts as leader.
    return storedText == QLatin1String("participant") ? UserRole::participant : UserRole::leader;
}

UserRole currentUserRole(const Preferences &preferences)
{
    return userRoleOf(preferences.get(prefkeys::userRole));
}

} // namespace qv
