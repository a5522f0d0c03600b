#pragma once
// Statistics the client can upload: a list of (title, value, public) entries.

#include <string>
#include <vector>

namespace VemloxSDK {

class GameStat {
public:
    GameStat(std::string title, std::string value, bool isPublic)
        : title(std::move(title)), value(std::move(value)), isPublic(isPublic) {}
    virtual ~GameStat() = default;
    virtual std::string getTitle() const { return title; }
    virtual std::string getValue() const { return value; }
    virtual bool getIsPublic() const { return isPublic; }

private:
    std::string title;
    std::string value;
    bool isPublic;
};

class GameStats : public std::vector<GameStat> {
public:
    // [{"title":"…","value":"…","public":"true"},…] with no white space; "public" is a quoted
    // "true" or "false". Titles and values are escaped as JSON strings require.
    std::string ToJson() const;
};

// `text` as the inside of a JSON string: quotation marks, backslashes and control characters
// escaped, every other byte as it is.
std::string escapeJsonString(const std::string& text);

}  // namespace VemloxSDK
