#pragma once
// The remembered account's secrets: the last typed password ("password") and the service session
// id ("sesssionid"). They live only in the engine's protected credential store, never in the
// settings store or the save. Values an earlier version of the game left in the settings store
// are moved over (and deleted there) the first time either is read or written.

#include <string>

namespace AccountCredentials {

std::string password();
// False when the protected store could not keep it.
bool setPassword(const std::string& value);
std::string sessionId();
bool setSessionId(const std::string& value);

// The one-time move of plain values; called by every accessor above, harmless to repeat.
void movePlainValues();

}  // namespace AccountCredentials
