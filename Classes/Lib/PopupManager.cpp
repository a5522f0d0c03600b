/*
 * Forwards to the engine's shared notification centre and keeps no state of its own; a listener is
 * removed by the same target and name it was added with.
 */
#include "Lib/PopupManager.h"

using engine::NotificationCenter;

void PopupManager::addListener(void* target, Handler handler, const char* name) {
    NotificationCenter::getInstance()->addObserver(target, name, std::move(handler));
}

void PopupManager::removeListener(void* target, const char* name) {
    NotificationCenter::getInstance()->removeObserver(target, name);
}

void PopupManager::showPopup(const char* name) { NotificationCenter::getInstance()->postNotification(name); }

void PopupManager::hidePopup(const char* name) { NotificationCenter::getInstance()->postNotification(name); }
