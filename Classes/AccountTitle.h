#pragma once
// The account client's side of the title screen: a remembered session goes to VemloxSdk, and
// every title gets its own sign-in popup. Installed once at start-up (MenuScene::setAccount).

#include "screens/MenuAccount.h"

class AccountTitle : public MenuAccount {
public:
    // The one instance the game installs (never destroyed).
    static AccountTitle* shared();

    void setSession(const std::string& sessionId) override;
    BasePopup* createSignInPopup() override;
};
