#pragma once
// The title screen's picture and buttons: play (pulsing), sign in or sign out, the music and
// effects switches, rate and the maker's social page.

#include "engine/Layer.h"

namespace engine {
class Menu;
class MenuItem;
}

// Tags of the title's controls.
enum eMenuControl {
    kMenuPlay = 100,
    kMenuSignIn = 101,
    kMenuSignOut = 102,
    kMenuRate = 103,
    kMenuEffects = 104,
    kMenuMusic = 105,
    kMenuSocialPage = 106,
};

class MenuLayer : public engine::Layer {
public:
    MenuLayer();
    ~MenuLayer() override;
    static MenuLayer* create();
    bool init() override;
    // Every control: the press sound, then the control's action by its tag.
    void onSelected(engine::Ref* sender);
    // "sign_in_out_check": shows the sign-out button while signed in, the sign-in button otherwise.
    void onCheckBtnSign(engine::Ref* sender);

    engine::Menu* getMenu() const { return menu; }
    engine::MenuItem* getLoginItem() const { return loginItem; }
    engine::MenuItem* getLogoutItem() const { return logoutItem; }

private:
    void buildControls();
    void restoreSession();
    void signOut();
    void play(engine::MenuItem* playItem);

    engine::Menu* menu = nullptr;
    engine::MenuItem* loginItem = nullptr;
    engine::MenuItem* logoutItem = nullptr;
};

// The maker's page on the social network, opened by the title's social button.
extern const char* const kSocialPageUrl;
