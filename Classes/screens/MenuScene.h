#pragma once
// Scene 0, the title screen: the menu music, the last played level made current, the title's
// buttons (MenuLayer) and the sign-in popup of the account client.

#include "engine/Scene.h"

class BasePopup;
class MenuAccount;
class MenuLayer;

class MenuScene : public engine::Scene {
public:
    MenuScene();
    ~MenuScene() override;
    static MenuScene* create();
    bool init() override;
    // "sign_in_out_selected": opens the sign-in popup unless the player is signed in.
    void onSignInOutSelected(engine::Ref* sender);

    // The account client's side of the title (not owned; null: none). Kept for the process.
    static void setAccount(MenuAccount* account);
    static MenuAccount* getAccount();

    MenuLayer* getMenuLayer() const { return menuLayer; }
    BasePopup* getSignInPopup() const { return signInPopup; }

private:
    MenuLayer* menuLayer = nullptr;
    BasePopup* signInPopup = nullptr;
};
