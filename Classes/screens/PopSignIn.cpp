/*
 * Runs the account dialog: one set of boxes serves both signing in and registering, and
 * changeState switches between the two. A press goes through onSelected to a request, which checks
 * the typed values, installs a completion on the SDK and sends. A successful registration feeds
 * into the ordinary login, a successful login starts the progress download, and a successful
 * download loads the data and closes the dialog. A refusal at any of these steps shows a message
 * and leaves the dialog open. Completions are wrapped by whileAlive, because a reply may outlast
 * the dialog.
 */
#include "screens/PopSignIn.h"

#include <cstdio>

#include "AccountCredentials.h"
#include "GameManager.h"
#include "LevelManager.h"
#include "Lib/TextBoxEx.h"
#include "Lib/Utilities.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/NotificationCenter.h"
#include "engine/Settings.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "sdk/VemloxSdk.h"
#include "sdk/WWWForm.h"

using namespace engine;
using VemloxSDK::VemloxSdk;

namespace {

constexpr const char* kCategory = "UX_VemloxPartner";
constexpr int kIdMinLength = 3;
constexpr int kIdMaxLength = 20;
constexpr int kPasswordMinLength = 3;

// The arguments go straight to snprintf, so their types must match the format and strings must be
// passed as c_str(). Text beyond 255 characters is cut off.
template <class... Args>
void showMessage(const char* format, Args... args) {
    char text[256];
    std::snprintf(text, sizeof text, format, args...);
    Utilities::pushLog(text);
}

// A refusal as the player reads it: the service's own message, or, when the service could not be
// reached at all (a transport failure carries no message), a line that says so.
void showRefusal(const VemloxSDK::IResult* result) {
    const std::string message = result->getMessage();
    Utilities::pushLog(message.empty() ? "Cannot reach the account service. Please try again later." : message.c_str());
}

// Compares plain ranges instead of calling isalnum, so the result does not depend on the locale
// and negative char values are simply refused. Each byte of a UTF-8 "é" fails, for example.
bool isAsciiLetterOrDigit(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// A tab: its active look at index 0, its inactive look at index 1.
MenuItemToggle* makeTab(const char* active, const char* inactive, MenuItem::Callback callback) {
    auto* on = MenuItemSprite::create(Sprite::createWithSpriteFrameName(active), Sprite::createWithSpriteFrameName(active));
    auto* off = MenuItemSprite::create(Sprite::createWithSpriteFrameName(inactive), Sprite::createWithSpriteFrameName(inactive));
    // One missing look gives no tab at all; init tests for that null.
    if (!on || !off) return nullptr;
    return MenuItemToggle::createWithCallback(std::move(callback), {on, off});
}

void showTab(MenuItemToggle* tab, bool active) {
    if (!tab) return;
    tab->setSelectedIndex(active ? 0 : 1);
    tab->setEnabled(!active);  // the tab of the mode shown does nothing
}

}  // namespace

PopSignIn* PopSignIn::create() { return createAndInit<PopSignIn>(); }

PopSignIn::PopSignIn() = default;

PopSignIn::~PopSignIn() = default;

// Wraps a member function as an SDK completion. The lambda holds a weak reference to `alive`,
// whose only strong owner is the dialog, so once the dialog is destroyed the token has expired and
// `this` is not touched. Capturing the shared pointer itself would keep the token valid for ever.
// The test and the call are separate steps, so replies must arrive on the thread that destroys the
// dialog.
template <class Member>
std::function<void(VemloxSDK::IResult*)> PopSignIn::whileAlive(Member member) {
    std::weak_ptr<bool> token = alive;
    return [this, token, member](VemloxSDK::IResult* result) {
        if (token.expired()) return;
        (this->*member)(result);
    };
}

// A missing frame adds nothing and returns null. A null name leaves the label unnamed, as init
// does for the two rows shown in both modes.
Sprite* PopSignIn::addLabel(Node* parent, const char* frame, const char* name, float x, float y) {
    Sprite* label = Sprite::createWithSpriteFrameName(frame);
    if (!label) return nullptr;
    label->setPosition(x, y);
    if (name) label->setName(name);
    parent->addChild(label, 2);
    return label;
}

TextBoxEx* PopSignIn::addTextBox(Node* parent, const char* name, float x, float y) {
    // The box takes the size of the slot picture, or 600 by 140 when that frame is not loaded.
    // With the fallback, the second argument of create is 140 / 2 - 20 = 50.
    SpriteFrame* slot = SpriteFrameCache::getInstance()->getSpriteFrameByName("SLOT.PNG");
    Size size = slot ? slot->getOriginalSize() : Size(600, 140);
    TextBoxEx* box = TextBoxEx::create(size, size.height / 2 - 20);
    if (!box) return nullptr;
    box->setAnchorPoint({0.5f, 0.5f});
    // The edit box writes white by default, which the white slot would swallow.
    box->setFontColor(Color3B{92, 52, 20});
    box->setPosition(x, y);
    box->setName(name);
    parent->addChild(box, 2);
    return box;
}

bool PopSignIn::init() {
    // Has to come first: the layout below measures from backgroundSize and hangs everything on
    // background.
    if (!BasePopup::init("popup.png")) return false;
    setPopCloseType(kCloseControlsOnly);
    const float w = backgroundSize.width, h = backgroundSize.height;
    // All the controls share this handler, and onSelected tells them apart by the names given to
    // addChild below. Renaming a control means changing both places.
    auto select = [this](Ref* sender) { onSelected(static_cast<Node*>(sender)); };

    menu = Menu::create();
    menu->setPosition(0, 0);
    background->addChild(menu, 100);

    signInTab = makeTab("LOG.PNG", "LOG1.PNG", select);
    registerTab = makeTab("REG.PNG", "REG1.PNG", select);
    // The tabs go in as a pair or not at all. Each centre lies half a tab width from the middle,
    // so two tabs of equal width meet at w / 2.
    if (signInTab && registerTab) {
        float tabWidth = signInTab->getContentSize().width;
        signInTab->setPosition(w / 2 - tabWidth / 2, h - 100);
        registerTab->setPosition(w / 2 + tabWidth / 2, h - 100);
        menu->addChild(signInTab, 0, "itemsignin");
        menu->addChild(registerTab, 0, "itemreg");
    }

    // Labels and boxes alternate in steps of 140, from +620 down to -360 around the middle. The
    // register rows carry on the same ladder at +60, so moving one row means moving those below
    // it.
    addLabel(background, "USE.PNG", nullptr, w / 2, h / 2 + 620);
    userBox = addTextBox(background, "txtuser", w / 2, h / 2 + 480);
    addLabel(background, "PASS.PNG", nullptr, w / 2, h / 2 + 340);
    passwordBox = addTextBox(background, "txtpass", w / 2, h / 2 + 200);
    if (passwordBox) passwordBox->setInputFlag(EditBox::InputFlag::PASSWORD);

    // The optional rows hang under one node so that changeState can show or hide them with a
    // single call.
    registerGroup = Node::create();
    background->addChild(registerGroup, 1);
    referralLabel = addLabel(registerGroup, "REF.PNG", "ref", w / 2, h / 2 + 60);
    referralBox = addTextBox(registerGroup, "txtref", w / 2, h / 2 - 80);
    emailLabel = addLabel(registerGroup, "EMAIL.PNG", "email", w / 2, h / 2 - 220);
    emailBox = addTextBox(registerGroup, "txtemail", w / 2, h / 2 - 360);
    if (emailBox) emailBox->setInputMode(EditBox::InputMode::EMAIL_ADDRESS);

    if (MenuItemSprite* ok = makeButton("OK.PNG", "OK1.PNG", select)) {
        float bw = ok->getContentSize().width, bh = ok->getContentSize().height;
        // With OK and cancel equally wide, OK ends 30 left of the middle and cancel starts at the
        // middle. A centre at 1.5 button heights leaves one full height free below.
        ok->setPosition(w / 2 - bw / 2 - 30, 1.5f * bh);
        menu->addChild(ok, 0, "itemok");
    }
    if (MenuItemSprite* cancel = makeButton("CANCEL.PNG", "CANCEL1.PNG", select)) {
        float bw = cancel->getContentSize().width, bh = cancel->getContentSize().height;
        cancel->setPosition(w / 2 + bw / 2, 1.5f * bh);
        menu->addChild(cancel, 0, "itemcancel");
    }
    // Comes last because it fills the boxes and sets the tabs and the group created above.
    changeState(signInMode);
    return true;
}

void PopSignIn::Show() {
    // Drops whatever was typed, or the register mode left on, when the dialog was last open.
    changeState(true);
    BasePopup::Show();
    trackButton(kCategory, "PopupSigninShow", "Popup-Show");
}

void PopSignIn::Hide() { BasePopup::Hide(); }

void PopSignIn::changeState(bool signIn) {
    for (TextBoxEx* box : {userBox, passwordBox}) {
        if (!box) continue;
        box->setText("");
        box->setPlaceHolder("Require");
    }
    for (TextBoxEx* box : {referralBox, emailBox}) {
        if (!box) continue;
        box->setText("");
        box->setPlaceHolder("Optional");
    }
    // Must follow the clearing above, which would otherwise wipe the remembered account again.
    if (signIn) loadAccount();
    showTab(signInTab, signIn);
    showTab(registerTab, !signIn);
    if (registerGroup) registerGroup->setVisible(!signIn);
    signInMode = signIn;
}

void PopSignIn::loadAccount() {
    if (userBox) userBox->setText(Settings::getInstance()->getStringForKey("username", ""));
    if (passwordBox) passwordBox->setText(AccountCredentials::password());
}

void PopSignIn::saveAccount() {
    // Both boxes are needed, so a name is not stored without its password. The values come from
    // the boxes and not from the caller's arguments.
    if (!userBox || !passwordBox) return;
    Settings* settings = Settings::getInstance();
    settings->setStringForKey("username", userBox->getText());
    AccountCredentials::setPassword(passwordBox->getText());
    settings->flush();
}

void PopSignIn::onSelected(Node* sender) {
    // Presses during the closing are dropped, so a dialog on its way out starts no new request.
    if (!sender || isClosing()) return;
    const std::string& name = sender->getName();
    if (name == "itemcancel") {
        trackButton(kCategory, "PopupSigninCancel", "Popup-hide");
        Hide();
    } else if (name == "itemok") {
        std::string user = userBox ? userBox->getText() : "";
        std::string password = passwordBox ? passwordBox->getText() : "";
        if (signInMode) {
            trackButton(kCategory, "GoSignIn", "btnOkSignIn");
            // Already signed in happens when the login worked but the download failed: the dialog
            // is still open, and OK then sends nothing.
            if (!GameManager::getInstance()->isSignedIn) requestLogin(user, password);
        } else {
            trackButton(kCategory, "GoRegister", "btnRegister");
            requestRegister(user, password, emailBox ? emailBox->getText() : "", referralBox ? referralBox->getText() : "");
        }
    } else if (name == "itemreg") {
        // Switching to the mode already shown would empty the boxes, so changeState is called on a
        // real change only.
        if (signInMode) changeState(false);
    } else if (name == "itemsignin") {
        if (!signInMode) changeState(true);
    }
}

// --- validation ------------------------------------------------------------------------------------

bool PopSignIn::checkId(const std::string& text, const std::string& label) {
    // Characters are checked before length, and an empty text passes this loop to get its own
    // message below. "ab_" is refused for the underscore, "ab" for having 2 characters. Since only
    // ASCII gets through, size() equals the number of characters.
    for (char c : text) {
        if (!isAsciiLetterOrDigit(c)) {
            showMessage("%s cannot contains special characters.", label.c_str());
            return false;
        }
    }
    if (text.empty()) {
        showMessage("Fill in %s", label.c_str());
        return false;
    }
    if (text.size() < kIdMinLength || text.size() > kIdMaxLength) {
        showMessage("%s length from %d to %d characters.", label.c_str(), kIdMinLength, kIdMaxLength);
        return false;
    }
    return true;
}

// Sets no upper limit and no character rule: "a b" passes, "ab" does not.
bool PopSignIn::checkPass(const std::string& text, const std::string& label) {
    if (text.empty()) {
        showMessage("Fill in %s", label.c_str());
        return false;
    }
    if (text.size() < kPasswordMinLength) {
        showMessage("min %s length is %d characters.", label.c_str(), kPasswordMinLength);
        return false;
    }
    return true;
}

bool PopSignIn::checkEmail(const std::string&, const std::string&) { return true; }

bool PopSignIn::checkRefId(const std::string& text, const std::string& label) {
    // Empty passes because the field is optional. Otherwise only the length counts, so "A-1"
    // passes and "A1" is refused.
    if (text.empty() || (text.size() >= kIdMinLength && text.size() <= kIdMaxLength)) return true;
    showMessage("%s length from %d to %d characters.", label.c_str(), kIdMinLength, kIdMaxLength);
    return false;
}

// --- requests --------------------------------------------------------------------------------------

void PopSignIn::requestLogin(const std::string& userName, const std::string& password) {
    // Remembered before the checks, so even a refused entry is there next time.
    saveAccount();
    if (!checkId(userName, "Login name")) return;
    if (!checkPass(password, "Password")) return;
    VemloxSdk* sdk = VemloxSdk::GetInstance();
    // Installed before the request goes out, so that the reply finds it; it replaces the
    // completion set by an earlier attempt.
    sdk->onLogin = whileAlive(&PopSignIn::onLoginDone);
    sdk->login(userName, password);
}

void PopSignIn::requestRegister(const std::string& userName, const std::string& password, const std::string& email,
                                const std::string& referralId) {
    // Evaluation stops at the first check that fails, so the player gets one message at a time.
    if (!checkId(userName, "Login name") || !checkPass(password, "Password") || !checkEmail(email, "Email") ||
        !checkRefId(referralId, "Referral Id")) {
        return;
    }
    VemloxSdk* sdk = VemloxSdk::GetInstance();
    sdk->onRegister = whileAlive(&PopSignIn::onRegisterDone);
    // Unlike in requestLogin this comes after the checks, so a refused registration does not
    // overwrite the remembered account.
    saveAccount();
    // A registration never binds an OAuth identity left pending.
    if (VemloxSDK::OAuthDataObject* pending = sdk->getRequireOAuthData()) {
        // The SDK's pointer is cleared before the object is deleted, so the SDK is not left
        // holding a freed object.
        sdk->setRequireOAuthData(nullptr);
        delete pending;
    }
    sdk->registerWith(userName, password, VemloxSDK::toLowerAscii(email), userName, VemloxSDK::kGenderOther, referralId);
}

void PopSignIn::onRegisterDone(VemloxSDK::IResult* result) {
    if (!result->getSucceeded()) {
        showRefusal(result);
        return;
    }
    trackButton(kCategory, "Register-Success", "RegisterSuccess");
    // Registering does not set isSignedIn by itself; the login started here does that in
    // onLoginDone.
    if (!GameManager::getInstance()->isSignedIn && userBox && passwordBox) {
        requestLogin(userBox->getText(), passwordBox->getText());
    }
}

void PopSignIn::onLoginDone(VemloxSDK::IResult* result) {
    if (!result->getSucceeded()) {
        showRefusal(result);
        return;
    }
    trackButton(kCategory, "SignIn-Success", "SignInSuccess");
    // Set before the notification, because the title's observer picks the sign-in or sign-out
    // button by the signed-in state.
    GameManager::getInstance()->isSignedIn = true;
    NotificationCenter::getInstance()->postNotification("sign_in_out_check");
    if (auto* login = dynamic_cast<VemloxSDK::LoginResult*>(result)) {
        AccountCredentials::setSessionId(login->getSession());
    } else {
        // The reply of an OAuth bind that followed the sign-in: the session is the client's.
        AccountCredentials::setSessionId(VemloxSdk::GetInstance()->getSession());
    }
    // requestLogin stored this name before sending, so the greeting does not depend on what the
    // box holds now.
    showMessage("Welcome %s", Settings::getInstance()->getStringForKey("username", "").c_str());
    VemloxSdk* sdk = VemloxSdk::GetInstance();
    sdk->onGetProgress = whileAlive(&PopSignIn::onDownloadDone);
    sdk->getProgress(true);
    // Called whatever becomes of the download, which reports separately to onDownloadDone.
    LevelManager::getInstance()->checkFulFillExchange();
}

void PopSignIn::onDownloadDone(VemloxSDK::IResult* result) {
    if (!result->getSucceeded()) {
        // Signed in all the same; cancel closes the dialog.
        showRefusal(result);
        return;
    }
    // The unchecked cast holds because this completion is installed for getProgress alone; reusing
    // it for another request would break it.
    LevelManager::getInstance()->LoadDataFromString(static_cast<VemloxSDK::GetProgressResult*>(result)->getData());
    Hide();
}
