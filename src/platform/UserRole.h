#pragma once

#include <QString>

#include <optional>

namespace qv {

class Preferences;

// Who uses the app: a study participant or a study leader. Stored under prefkeys::userRole as the raw
// value; every screen that asks goes through `userRoleOf`/`currentUserRole`, so the one rule
// (only the exact text "participant" is a participant) holds everywhere.
enum class UserRole { participant, leader };

namespace userrole {

QString rawValue(UserRole role);
// Exactly "participant" or "leader"; nothing for any other text.
std::optional<UserRole> fromRawValue(const QString &text);

} // namespace userrole

// The role a stored text stands for: participant only for exactly "participant", leader for
// everything else (the empty text and unknown words included).
UserRole userRoleOf(const QString &storedText);
// The role stored in the preferences (absent: "leader").
UserRole currentUserRole(const Preferences &preferences);
// Whether the screens treat the user as a study leader: every stored text but exactly
// "participant" (the stored role guides which screens show; it guards nothing).
inline bool isLeader(const QString &storedText) { return userRoleOf(storedText) == UserRole::leader; }
inline bool isLeader(const Preferences &preferences) { return currentUserRole(preferences) == UserRole::leader; }

} // namespace qv
