#pragma once
// The sign-in dialog of the main menu: sign in to the account service with a login name and a
// password, or register a new account (then signed in at once). Typed values are checked here
// first; the service's own refusals are shown as they arrive. After a successful sign-in the
// game is signed in, the account's progress is downloaded and merged, and the dialog closes.
//
// Only its own controls close it. The password box masks what is typed.

#include <memory>
#include <string>

#include "Lib/BasePopup.h"

namespace engine { class Menu; class MenuItemToggle; class Node; class Sprite; }
namespace VemloxSDK { class IResult; }
class TextBoxEx;

class PopSignIn : public BasePopup {
public:
    static PopSignIn* create();
    PopSignIn();
    ~PopSignIn() override;

    using BasePopup::init;
    // False when the background "popup.png" cannot be built.
    bool init() override;
    // Resets to sign-in mode with the remembered account filled in, then opens.
    void Show() override;
    void Hide() override;
    void todoAfterShow() override {}

    void onSelected(engine::Node* sender);
    // Empties the boxes; sign-in mode fills in the remembered account, register mode shows the
    // referral and e-mail rows.
    void changeState(bool signIn);
    void loadAccount();
    // Remembers the user box under "username" and the password box in the credential store.
    void saveAccount();

    // Each shows one message and returns false when `text` does not pass.
    bool checkId(const std::string& text, const std::string& label);
    bool checkPass(const std::string& text, const std::string& label);
    bool checkEmail(const std::string& text, const std::string& label);
    bool checkRefId(const std::string& text, const std::string& label);

    void requestLogin(const std::string& userName, const std::string& password);
    void requestRegister(const std::string& userName, const std::string& password, const std::string& email,
                         const std::string& referralId);

    bool getSignInMode() const { return signInMode; }
    void setSignInMode(bool signIn) { signInMode = signIn; }
    engine::Menu* getMenu() const { return menu; }
    engine::Node* getRegisterGroup() const { return registerGroup; }
    TextBoxEx* getUserBox() const { return userBox; }
    TextBoxEx* getPasswordBox() const { return passwordBox; }
    TextBoxEx* getEmailBox() const { return emailBox; }
    TextBoxEx* getReferralBox() const { return referralBox; }

private:
    void onLoginDone(VemloxSDK::IResult* result);
    void onRegisterDone(VemloxSDK::IResult* result);
    void onDownloadDone(VemloxSDK::IResult* result);
    // A completion that reaches this dialog only while it exists.
    template <class Member>
    std::function<void(VemloxSDK::IResult*)> whileAlive(Member member);
    TextBoxEx* addTextBox(engine::Node* parent, const char* name, float x, float y);
    engine::Sprite* addLabel(engine::Node* parent, const char* frame, const char* name, float x, float y);

    bool signInMode = true;
    engine::Menu* menu = nullptr;
    engine::Node* registerGroup = nullptr;
    TextBoxEx* referralBox = nullptr;
    engine::Sprite* referralLabel = nullptr;
    engine::Sprite* emailLabel = nullptr;
    TextBoxEx* emailBox = nullptr;
    TextBoxEx* userBox = nullptr;
    TextBoxEx* passwordBox = nullptr;
    engine::MenuItemToggle* signInTab = nullptr;
    engine::MenuItemToggle* registerTab = nullptr;
    // Expires with the dialog, so replies arriving after the menu scene has gone reach nobody.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};
