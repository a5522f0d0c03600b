#pragma once
// Opens and closes a screen's popups by name from anywhere: a name becomes a notification of the
// engine's notification centre, observed by the screen that owns the popup.
//
// Names in use: "show_shop", "hide_shop", "show_popup_item", "hide_popup_item".

#include <functional>

#include "Singleton.h"
#include "engine/NotificationCenter.h"

namespace engine { class Ref; }

class PopupManager : public Singleton<PopupManager> {
public:
    using Handler = engine::NotificationCenter::Handler;

    // `target`'s `callback` hears every post of `name`, from any sender.
    template <class T>
    void addListener(T* target, void (T::*callback)(engine::Ref* object), const char* name) {
        addListener(static_cast<void*>(target), [target, callback](engine::Ref* object) { (target->*callback)(object); },
                    name);
    }
    void addListener(void* target, Handler handler, const char* name);
    void removeListener(void* target, const char* name);
    // Both post `name` without an object; the name alone tells the observer what to do.
    void showPopup(const char* name);
    void hidePopup(const char* name);

private:
    friend class Singleton<PopupManager>;
    PopupManager() = default;
    ~PopupManager() override = default;
};
