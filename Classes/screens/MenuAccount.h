#pragma once
// What the title screen needs of the account client. The client installs one at start-up
// (MenuScene::setAccount); until it does, the title restores no session, its sign-in button
// only posts "sign_in_out_selected" and nothing opens, and GameManager::isSignedIn stays false.

#include <string>

class BasePopup;

class MenuAccount {
public:
    virtual ~MenuAccount() = default;
    // Hands a remembered session id to the account client; the title then counts the player as
    // signed in and fetches the account's progress.
    virtual void setSession(const std::string& sessionId) = 0;
    // The sign-in popup of a new title screen (autoreleased, not yet added); null for none.
    virtual BasePopup* createSignInPopup() = 0;
};
