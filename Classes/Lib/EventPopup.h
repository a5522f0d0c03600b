#pragma once
// Popups report opening and closing to their owner.

namespace engine { class Node; }

class EventPopup {
public:
    virtual ~EventPopup() = default;
    virtual void onPopupClose(engine::Node* popup) = 0;
    virtual void onPopupOpen(engine::Node* popup) = 0;
};
