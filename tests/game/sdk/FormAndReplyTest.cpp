// [Game][Sdk] the form body, the address, the JSON readers and the records read from replies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sdk/Enums.h"
#include "sdk/Exchange.h"
#include "sdk/GameStats.h"
#include "sdk/JSONObject.h"
#include "sdk/UserProfile.h"
#include "sdk/Urls.h"
#include "sdk/WWW.h"
#include "sdk/WWWForm.h"
#include "game/sdk/SdkFixture.h"

using namespace VemloxSDK;

namespace {

// Pins the encoder twice: against a literal text, and by decoding it again with the fixture's own
// formDecode, which shares no code with WWWForm. Letters, digits and - _ . ~ pass unchanged, a
// space becomes a plus, and other bytes become a percent sign with two hex digits. The encoder
// works on bytes, so the two bytes C3 A9 give %C3%A9.
TEST(SdkForm, EncodesEachByteAsAFormServerDecodesIt) {
    struct Case {
        const char* value;
        const char* encoded;
    } cases[] = {
        {"plain-Text_0.9~", "plain-Text_0.9~"},
        {"a b", "a+b"},
        {"a&b=c", "a%26b%3Dc"},
        {"1+1%", "1%2B1%25"},
        {"caf\xC3\xA9", "caf%C3%A9"},
        {"/?#\"'<>", "%2F%3F%23%22%27%3C%3E"},
        {"\n\t", "%0A%09"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // The literal comparison fixes the upper-case hex digits. The round trip alone would miss
        // a change there, because formDecode accepts both cases.
        EXPECT_EQ(WWWForm::encode(c.value), c.encoded);
        // What a server reads back is exactly the text given.
        EXPECT_EQ(bq::test::formDecode(WWWForm::encode(c.value)), c.value);
    }
}

// Checks the text that a request body is built from: pairs in the order of the calls, joined by
// '&' only between fields that were really written.
TEST(SdkForm, FieldsKeepTheirOrderAndOnlyWrittenFieldsGetSeparators) {
    WWWForm empty;
    EXPECT_EQ(empty.getText(), "");
    EXPECT_EQ(empty.getFieldCount(), 0);

    WWWForm form;
    // Being the first call, this also shows that a skipped field leaves no leading '&' behind.
    form.addFieldIfValid("email", "");  // absent, not sent empty
    form.addField("user name", "Kim & Co");
    // Lower-casing comes before encoding and touches ASCII letters only: "MiXeD9" becomes
    // "mixed9", while the bytes C3 89 stay as they are and come out as %C3%89.
    form.addFieldLowerCase("username", "MiXeD9\xC3\x89");
    form.addFieldIfValid("nickname", "Bea");
    form.addField("user name", "again");  // a name added twice is written twice
    EXPECT_EQ(form.getText(), "user+name=Kim+%26+Co&username=mixed9%C3%89&nickname=Bea&user+name=again");
    // Five calls were made and the empty email was skipped, which leaves four. The repeated name
    // counts again.
    EXPECT_EQ(form.getFieldCount(), 4);

    // The bytes C3 89 must survive. Folding them as Unicode text would give C3 A9 and change what
    // is sent.
    EXPECT_EQ(toLowerAscii("ABC xyz \xC3\x89 09"), "abc xyz \xC3\x89 09");
}

// The endpoint is shared by the whole process and this test has no fixture to restore it, so it
// saves the old value and puts it back at the end. The checks are EXPECT, not ASSERT, so that a
// failure still reaches the restoring line.
TEST(SdkForm, AddressIsTheChosenBaseUrlFollowedByThePath) {
    AccountEndpoint saved = accountEndpoint();
    // Starting from a copy keeps the endpoint's other settings as they were.
    AccountEndpoint endpoint = saved;
    endpoint.liveBaseUrl = "https://live.test/api/1/";
    endpoint.devBaseUrl = "https://dev.test/api/1/";
    setAccountEndpoint(endpoint);
    EXPECT_EQ(UrlExtension::ToURL(URLs::ACTION_LOGIN, true), "https://live.test/api/1/account/login-password");
    EXPECT_EQ(UrlExtension::ToURL(URLs::ACTION_LOGIN, false), "https://dev.test/api/1/account/login-password");
    // Base and path are simply joined, so a base URL has to end in a slash and a path must not
    // start with one. Here both have it and the slash is doubled.
    EXPECT_EQ(UrlExtension::ToURL("/x", true), "https://live.test/api/1//x");  // nothing added or removed
    setAccountEndpoint(saved);
}

TEST(SdkForm, ErrorTextOfAFailedResponse) {
    // With no error text the wording falls back to "Connection failed". Code 0 and an empty header
    // stand for a request that got no response.
    EXPECT_EQ(WWW::composeError("", 0, ""), "\nConnection failed\nResponseCode: 0\nResponseHeader: ");
    // A given error text is used as it is, and the header block is appended with its own line
    // ending.
    EXPECT_EQ(WWW::composeError("HTTP status 503", 503, "HTTP/1.1 503 Busy\r\n"),
              "\nHTTP status 503\nResponseCode: 503\nResponseHeader: HTTP/1.1 503 Busy\r\n");
}

// Compares two readers with different rules. getField takes strings and booleans only.
// getNestedField also takes floating numbers and prints them with six decimals, so 1e2 reads
// "100.000000". Integers, null, objects and arrays read as empty text in both.
TEST(SdkJson, ReadersTakeOnlyTheTypesTheyAreMadeFor) {
    // The same members stand on both levels, so a differing result comes from the reader and not
    // from the data. "f" exists only outside, "half" and "exp" only inside "p".
    JSONObject json(R"({"s":"7","t":true,"f":false,"i":7,"d":7.0,"e":2.5e0,"n":null,"o":{},"a":[1],
        "p":{"s":"7","t":true,"i":7,"d":7.0,"half":2.5,"exp":1e2,"n":null,"o":{},"a":[]}})");
    // Stops here on a parse failure, since many rows below expect empty text and would pass for
    // the wrong reason.
    ASSERT_FALSE(json.getParseFailed());
    struct Case {
        const char* key;
        const char* field;   // getField(key)
        const char* nested;  // getNestedField("p", key)
    } cases[] = {
        {"s", "7", "7"},          {"t", "true", "true"}, {"f", "false", ""},  {"i", "", ""},
        {"d", "", "7.000000"},    {"half", "", "2.500000"}, {"exp", "", "100.000000"},
        {"n", "", ""},            {"o", "", ""},         {"a", "", ""},      {"missing", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(json.getField(c.key), c.field);
        EXPECT_EQ(json.getNestedField("p", c.key), c.nested);
    }
    EXPECT_EQ(json.getNestedField("s", "x"), "");        // the outer member is not an object
    EXPECT_EQ(json.getNestedField("nothing", "s"), "");
    // A missing member and one of another type both give an empty array, so callers can ask for
    // Size() or loop without checking first.
    EXPECT_EQ(json.getNestedArray("a").Size(), 1u);
    EXPECT_EQ(json.getNestedArray("o").Size(), 0u);      // not an array: empty
    EXPECT_EQ(json.getNestedArray("missing").Size(), 0u);
}

// The first three texts do not parse. The last three are valid JSON whose root is not an object,
// so the readers have to check the root's type before they look up a member.
TEST(SdkJson, TextThatIsNotAnObjectReadsEmpty) {
    for (const char* text : {"", "not json", "{\"success\":", "[1,2]", "\"true\"", "42"}) {
        SCOPED_TRACE(text);
        JSONObject json(text);
        EXPECT_EQ(json.getField("success"), "");
        EXPECT_EQ(json.getNestedField("profile", "account"), "");
        EXPECT_EQ(json.getNestedArray("exchanges").Size(), 0u);
    }
    EXPECT_TRUE(JSONObject("not json").getParseFailed());
}

// Matching is exact, including case: "Facebook" does not match "facebook" and yields kSocialNone.
// Unknown text gives a fallback value instead of an error.
TEST(SdkRecords, EnumerationsFromAndToText) {
    EXPECT_EQ(Converter::EnumFromDescription<Gender>(genderDescriptions(), "female"), kGenderFemale);
    EXPECT_EQ(Converter::EnumFromDescription<Vip>(vipDescriptions(), "gold"), kVipGold);
    EXPECT_EQ(Converter::EnumFromDescription<Vip>(vipDescriptions(), "platinum"), kVipNull);
    EXPECT_EQ(Converter::EnumFromDescription<ExchangeOptionTypes>(exchangeOptionTypeDescriptions(), "Package"), kExchangePackage);
    EXPECT_EQ(Converter::EnumFromDescription<SocialPlatforms>(socialPlatformDescriptions(), "Facebook"), kSocialNone);
    EXPECT_EQ(Converter::DescriptionOf(genderDescriptions(), kGenderOther), "other");
    EXPECT_EQ(Converter::DescriptionOf(socialPlatformDescriptions(), kSocialFacebook), "facebook");
    // Numbers above and below the known values give empty text, which matters because an
    // enumeration can be cast from any integer.
    EXPECT_EQ(Converter::DescriptionOf(genderDescriptions(), 3), "");
    EXPECT_EQ(Converter::DescriptionOf(genderDescriptions(), -1), "");
    // The text is kept exactly, with braces and case, and is not normalised.
    EXPECT_EQ(Guid("{AbC-1}").toString(), "{AbC-1}");
}

// A profile number may arrive as a floating number (10.5) or as text ("3.25"), the forms that
// getNestedField accepts.
TEST(SdkRecords, ProfileReadsTextsEnumerationsAndFloatingBalances) {
    UserProfile profile = UserProfile::Create(JSONObject(R"({"profile":{"account":"kim","nickname":"Kimmy",
        "email":"k@x.test","gender":"female","vip":"gold","country_code":"NZ","vemlox_token":10.5,
        "free_kuvret":"3.25","uid":77}})"));
    // The reply's "uid" of 77 does not reach getId().
    EXPECT_EQ(profile.getId(), 0);
    EXPECT_EQ(profile.getUserName(), "kim");
    EXPECT_EQ(profile.getNickName(), "Kimmy");
    EXPECT_EQ(profile.getEMail(), "k@x.test");
    EXPECT_EQ(profile.getGender(), kGenderFemale);
    EXPECT_EQ(profile.getVipStatus(), kVipGold);
    EXPECT_EQ(profile.getCountryCode(), "NZ");
    EXPECT_FLOAT_EQ(profile.getVemloxToken(), 10.5f);
    EXPECT_FLOAT_EQ(profile.getFreeBalance(), 3.25f);

    // Unusable members do not make the read fail: a null vip becomes kVipNull and the unknown
    // gender "robot" becomes kGenderMale.
    UserProfile bare = UserProfile::Create(JSONObject(R"({"profile":{"vip":null,"free_kuvret":10,"gender":"robot"}})"));
    EXPECT_EQ(bare.getVipStatus(), kVipNull);
    EXPECT_EQ(bare.getGender(), kGenderMale);
    EXPECT_FLOAT_EQ(bare.getVemloxToken(), 0);  // absent
    EXPECT_FLOAT_EQ(bare.getFreeBalance(), 0);  // integer-typed
}

TEST(SdkRecords, FulfilledExchangeReadsTextAndFloatingNumbers) {
    Exchange both = Exchange::Create(JSONObject(R"({"exchange":{"transaction_id":"T-1","exchange_option_type":"Package",
        "exchange_option_identifier":"com.tarnwix.bramblequox.packagecoin2","vemlox_token_value":9.5,"kuvret_value":4.5,
        "quantity":2.0,"is_free":"true"}})"));
    EXPECT_EQ(both.getTransactionId().toString(), "T-1");
    EXPECT_EQ(both.getExchangeType(), kExchangePackage);
    EXPECT_EQ(both.getExchangeOptionId(), "com.tarnwix.bramblequox.packagecoin2");
    // The reply holds 9.5 and 4.5; the getter returns the 4.5 of "kuvret_value".
    EXPECT_FLOAT_EQ(both.getVemloxTokenValue(), 4.5f);
    EXPECT_EQ(both.getQuantity(), 2);
    EXPECT_TRUE(both.getIsFree());

    Exchange older = Exchange::Create(JSONObject(R"({"exchange":{"vemlox_token_value":9.5,"quantity":2,"is_free":false,
        "exchange_option_type":"Gift"}})"));
    // Without "kuvret_value" the result is 0; the 9.5 of "vemlox_token_value" does not stand in
    // for it.
    EXPECT_FLOAT_EQ(older.getVemloxTokenValue(), 0);
    EXPECT_EQ(older.getQuantity(), 0);  // integer-typed
    EXPECT_FALSE(older.getIsFree());
    // "Gift" is no known type and falls back to kExchangeCreditType.
    EXPECT_EQ(older.getExchangeType(), kExchangeCreditType);
    EXPECT_EQ(Exchange::Create(JSONObject(R"({"exchange":{"quantity":"3"}})")).getQuantity(), 3);
}

// List elements follow other rules than the single exchange above: integers count as numbers, and
// is_free must be a real boolean.
TEST(SdkRecords, ExchangeListReadsByTypeAndKeepsOddElements) {
    Exchanges list = Exchanges::Create(JSONObject(R"({"exchanges":[
        {"transaction_id":"A","exchange_option_type":"Package","exchange_option_identifier":"p1","kuvret_value":5,
         "quantity":2.9,"is_free":true},
        {"transaction_id":"B","exchange_option_type":"CreditType","exchange_option_identifier":"p2","is_free":"true"},
        {"transaction_id":7,"exchange_option_identifier":null,"quantity":-1.5,"kuvret_value":1e40},
        "not an object",
        {"quantity":1e300}
    ]})"));
    // An element that is no object still takes a place in the list, so positions match the reply.
    // The assertion also guards the indexing below.
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[0].getTransactionId().toString(), "A");
    EXPECT_EQ(list[0].getExchangeType(), kExchangePackage);
    EXPECT_EQ(list[0].getExchangeOptionId(), "p1");
    EXPECT_FLOAT_EQ(list[0].getVemloxTokenValue(), 5);
    // Fractions are cut towards zero: 2.9 gives 2, and -1.5 below gives -1.
    EXPECT_EQ(list[0].getQuantity(), 2);
    EXPECT_TRUE(list[0].getIsFree());
    EXPECT_EQ(list[1].getExchangeOptionId(), "p2");
    EXPECT_FALSE(list[1].getIsFree());  // a string does not count here
    EXPECT_EQ(list[1].getQuantity(), 0);
    EXPECT_EQ(list[2].getTransactionId().toString(), "");  // a number where text belongs
    EXPECT_EQ(list[2].getExchangeOptionId(), "");
    EXPECT_EQ(list[2].getQuantity(), -1);
    EXPECT_EQ(list[3].getTransactionId().toString(), "");
    EXPECT_EQ(list[3].getQuantity(), 0);
    // 1e300 is held at the largest int32. A plain C++ conversion of a double outside the range
    // would be undefined.
    EXPECT_EQ(list[4].getQuantity(), INT32_MAX);

    EXPECT_TRUE(Exchanges::Create(JSONObject(R"({"exchanges":{}})")).empty());
    EXPECT_TRUE(Exchanges::Create(JSONObject(R"({"success":true})")).empty());
}

// Booleans are written as quoted text, and UTF-8 bytes go through without escaping.
TEST(SdkRecords, StatsAreAJsonArrayOfQuotedMembers) {
    GameStats stats;
    EXPECT_EQ(stats.ToJson(), "[]");
    stats.emplace_back("best", "1200", true);
    EXPECT_EQ(stats.ToJson(), R"([{"title":"best","value":"1200","public":"true"}])");
    stats.emplace_back("level", "caf\xC3\xA9 7", false);
    EXPECT_EQ(stats.ToJson(),
              "[{\"title\":\"best\",\"value\":\"1200\",\"public\":\"true\"},"
              "{\"title\":\"level\",\"value\":\"caf\xC3\xA9 7\",\"public\":\"false\"}]");
}

TEST(SdkRecords, StatsEscapeWhatWouldBreakTheJson) {
    GameStats stats;
    stats.emplace_back("say \"hi\"", "back\\slash\nline\x01", true);
    std::string json = stats.ToJson();
    EXPECT_EQ(json, R"([{"title":"say \"hi\"","value":"back\\slash\nline\u0001","public":"true"}])");
    // The readers need an object at the root, so the array is wrapped in one before it is parsed
    // back.
    JSONObject parsed("{\"list\":" + json + "}");
    ASSERT_FALSE(parsed.getParseFailed());
    const rapidjson::Value& entry = parsed.getNestedArray("list")[0];
    EXPECT_STREQ(entry["title"].GetString(), "say \"hi\"");
    EXPECT_STREQ(entry["value"].GetString(), "back\\slash\nline\x01");
}

}  // namespace
