/*
 * Passes a remembered session on to the account client and makes a new sign-in popup for each
 * request.
 */
#include "AccountTitle.h"

#include "screens/PopSignIn.h"
#include "sdk/VemloxSdk.h"

AccountTitle* AccountTitle::shared() {
    static AccountTitle* title = new AccountTitle();
    return title;
}

void AccountTitle::setSession(const std::string& sessionId) { VemloxSDK::VemloxSdk::GetInstance()->setSession(sessionId); }

BasePopup* AccountTitle::createSignInPopup() { return PopSignIn::create(); }
