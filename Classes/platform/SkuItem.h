#pragma once
// One store product as the game knows it.

#include <string>

struct SkuItem {
    std::string productId;
    std::string info;       // the product's text in the third array of the store's query reply
    std::string extraInfo;  // its text in the second array
    bool owned = false;

    bool operator==(const SkuItem& other) const = default;
};
