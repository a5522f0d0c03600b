// The purchase inventory and the share agent: what they ask the store, and how the store's
// replies reach the single call-back slots.

#include <gtest/gtest.h>

#include <memory>

#include "engine/JniHostRegistry.h"
#include "platform/FacebookAgent.h"
#include "platform/IAPInventory.h"
#include "platform/NativeCallbacks.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

const std::string kCoin1 = "com.tarnwix.bramblequox.packagecoin1";
const std::string kCoin2 = "com.tarnwix.bramblequox.packagecoin2";
const std::string kCoin4 = "com.tarnwix.bramblequox.packagecoin4";

using Reports = std::vector<std::pair<std::string, bool>>;

// Each test gets new singletons and a registry standing in for the Java side. Calls going out are
// written to sent as text; replies are played by calling NativeCallbacks directly, followed by a
// step to deliver them.
class IAPInventoryTest : public bq::test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        IAPInventory::release();
        FacebookAgent::release();
        registry = std::make_shared<JniHostRegistry>();
        // Builds a handler that writes its method name and the described arguments as one line,
        // such as queryIAPItems followed by the list in braces and true. The handlers capture this
        // fixture, and name points to a string literal, so it stays valid after record returns.
        auto record = [this](const char* name) {
            return [this, name](const JniArguments& arguments) {
                std::string line = name;
                for (const JniValue& argument : arguments) line += " " + argument.describe();
                sent.push_back(line);
                return JniValue();
            };
        };
        const std::string utils = "com/googleplay/services/NativeUtils";
        // A static method is identified by class, name and type descriptor together. This
        // descriptor means a string and a boolean with no result, and it has to match the call
        // made by the inventory.
        registry->registerStaticMethod(utils, "purchaseIAPItem", "(Ljava/lang/String;Z)V", record("purchaseIAPItem"));
        registry->registerStaticMethod(utils, "queryIAPItems", "([Ljava/lang/String;Z)V", record("queryIAPItems"));
        registry->registerStaticMethod("com/tarnwix/bramblequox/BramblequoxActivity", "shareDialog",
                                       "(Ljava/lang/String;Ljava/lang/String;)V", record("shareDialog"));
        JniBridge::setBackend(registry);
        inventory = IAPInventory::getInstance();
    }
    void TearDown() override {
        // The backend goes first because its handlers write into this fixture.
        JniBridge::setBackend(nullptr);
        IAPInventory::release();
        FacebookAgent::release();
        EngineFixture::TearDown();
    }

    // The call-back keeps a reference to reports, so the list has to live until the last step that
    // can deliver to it.
    IAPInventory::PurchaseCallback recordInto(Reports& reports) {
        return [&reports](const std::string& id, bool success) { reports.emplace_back(id, success); };
    }

    std::shared_ptr<JniHostRegistry> registry;
    std::vector<std::string> sent;
    IAPInventory* inventory = nullptr;
};

TEST_F(IAPInventoryTest, StartsWithTheFourCoinPackagesNotOwned) {
    ASSERT_EQ(inventory->getItems().size(), 4u);
    for (const std::string& id : IAPInventory::coinPackageIds())
        EXPECT_EQ(inventory->getSku(id), (SkuItem{id, "", "", false}));
    // An unknown id gives a default item with an empty id and adds no error of its own.
    EXPECT_EQ(inventory->getSku("com.unknown"), SkuItem{});
}

TEST_F(IAPInventoryTest, OwnershipFollowsPurchasesAndTheirReports) {
    struct Case {
        const char* what;
        bool consumable;
        bool success;
        bool ownedAfterRequest;
        bool ownedAfterReport;
    };
    // A non-consumable product is marked as owned when it is requested, before the store has
    // answered, and a failure takes the mark away again. A consumable one is not marked at either
    // point.
    const Case cases[] = {
        {"non-consumable, approved", false, true, true, true},
        {"non-consumable, failed: cleared again", false, false, true, false},
        {"consumable, approved: never owned", true, true, false, false},
        {"consumable, failed", true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new inventory for each case, so that ownership from the case before cannot carry over.
        IAPInventory::release();
        inventory = IAPInventory::getInstance();
        sent.clear();
        Reports reports;
        inventory->purchaseItem(kCoin2, c.consumable, recordInto(reports));
        EXPECT_EQ(sent, std::vector<std::string>{"purchaseIAPItem \"" + kCoin2 + "\" " +
                                                 (c.consumable ? "true" : "false")});
        EXPECT_EQ(inventory->getSku(kCoin2).owned, c.ownedAfterRequest);
        NativeCallbacks::nativePurchaseItem(kCoin2, c.success);
        // The native call just queues the report; the call-back runs inside step.
        EXPECT_TRUE(reports.empty()) << "delivered on the next frame";
        step();
        EXPECT_EQ(reports, (Reports{{kCoin2, c.success}}));
        EXPECT_EQ(inventory->getSku(kCoin2).owned, c.ownedAfterReport);
    }
}

TEST_F(IAPInventoryTest, ReportForAnUnknownProductStillReachesTheCallback) {
    Reports reports;
    inventory->purchaseItem(kCoin1, true, recordInto(reports));
    NativeCallbacks::nativePurchaseItem("com.other.approved", true);
    NativeCallbacks::nativePurchaseItem("com.other.failed", false);
    step();
    EXPECT_EQ(reports, (Reports{{"com.other.approved", true}, {"com.other.failed", false}}));
    EXPECT_EQ(inventory->getItems().count("com.other.approved"), 0u);
    // The failure leaves an item that carries its id, whereas an id the inventory does not know
    // would give an empty one. The approved product above adds no entry.
    EXPECT_EQ(inventory->getSku("com.other.failed"), (SkuItem{"com.other.failed", "", "", false}));
}

// There is one slot for purchases, not one for each product: the second request replaces the first
// call-back, and the report for the first product goes to the second. Call-backs have to look at
// the id they are given.
TEST_F(IAPInventoryTest, EveryReportGoesToTheCallbackInstalledLast) {
    Reports first, second;
    inventory->purchaseItem(kCoin1, true, recordInto(first));
    inventory->purchaseItem(kCoin4, true, recordInto(second));
    NativeCallbacks::nativePurchaseItem(kCoin1, true);
    step();
    NativeCallbacks::nativePurchaseItem(kCoin4, true);
    step();
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(second, (Reports{{kCoin1, true}, {kCoin4, true}})) << "and it stays installed after use";
}

// The owner of a call-back (a shop popup) withdraws it before it goes away.
struct Shop {
    explicit Shop(Reports& log) : log(log) {}
    // The call-backs installed by buy capture this shop, so they must be out of the inventory
    // before its memory goes. The pointer is the key by which the inventory recognises them.
    ~Shop() { IAPInventory::getInstance()->withdrawCallbacks(this); }
    void buy(const std::string& id) {
        // The last argument names the owner; without it withdrawCallbacks could not match the
        // call-back to this shop.
        IAPInventory::getInstance()->purchaseItem(
            id, true, [this](const std::string& productId, bool ok) { log.emplace_back(productId, ok); }, this);
        IAPInventory::getInstance()->queryInventory([this] { log.emplace_back("queried", true); }, this);
    }
    Reports& log;
};

TEST_F(IAPInventoryTest, ReplyAfterItsOwnerIsGoneIsDroppedSafely) {
    Reports log;
    auto shop = std::make_unique<Shop>(log);
    shop->buy(kCoin1);
    shop.reset();  // the screen was replaced before the store answered
    EXPECT_FALSE(inventory->hasPurchaseCallback());
    EXPECT_FALSE(inventory->hasQueryCallback());
    NativeCallbacks::nativePurchaseItem(kCoin1, true);
    NativeCallbacks::nativeQueryIAPItems({kCoin1}, {"x"}, {"y"}, {false});
    step();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(inventory->getSku(kCoin1).info, "y") << "the query reply itself is still stored";
}

// The second shop replaces both of the first one's call-backs, so when the first is destroyed the
// slots already belong to someone else. Withdrawing must compare owners instead of just clearing
// the slots, and a null owner must not clear them either.
TEST_F(IAPInventoryTest, WithdrawingLeavesOtherOwnersCallbacksInPlace) {
    Reports oldLog, newLog;
    auto oldShop = std::make_unique<Shop>(oldLog);
    auto newShop = std::make_unique<Shop>(newLog);
    oldShop->buy(kCoin1);
    newShop->buy(kCoin2);
    oldShop.reset();
    inventory->withdrawCallbacks(nullptr);
    NativeCallbacks::nativePurchaseItem(kCoin2, true);
    step();
    EXPECT_TRUE(oldLog.empty());
    EXPECT_EQ(newLog, (Reports{{kCoin2, true}}));
}

TEST_F(IAPInventoryTest, CallbackMayReplaceOrWithdrawItselfWhileItRuns) {
    Reports log;
    auto big = std::make_shared<std::vector<int>>(1000, 7);  // state the running call-back owns
    inventory->purchaseItem(kCoin1, true, [this, big, &log](const std::string& id, bool ok) {
        // Clearing the slot here would destroy the function that is running if it were called
        // straight from the slot. The inventory has to keep it alive until it returns, because the
        // next line still reads its captures.
        inventory->purchaseItem(kCoin2, true, nullptr);  // replaces the running call-back
        log.emplace_back(id, ok && big->at(999) == 7);   // its captures must still be alive
    });
    NativeCallbacks::nativePurchaseItem(kCoin1, true);
    // Drops the test's own reference, leaving the call-back as the owner of the vector. Otherwise
    // the vector would survive in any case and the check would prove nothing.
    big.reset();
    step();
    EXPECT_EQ(log, (Reports{{kCoin1, true}}));
}

TEST_F(IAPInventoryTest, QueryAsksForEveryProductInSortedOrderAndStoresTheReply) {
    // Added last but expected first in the request, since "a" sorts before "com". It starts as
    // owned so that the reply can be seen to take ownership away as well as give it.
    inventory->addSkuDetail(SkuItem{"a.first", "info", "extra", true});
    int queried = 0;
    inventory->queryInventory([&queried] { ++queried; });
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], "queryIAPItems {\"a.first\", \"" + kCoin1 + "\", \"" + kCoin2 +
                           "\", \"com.tarnwix.bramblequox.packagecoin3\", \"" + kCoin4 + "\"} true");
    // The four lists are matched by position, and products left out of the reply are allowed. The
    // third list fills the item's second field and the second list its third, which is why the
    // texts appear swapped in the expected items.
    NativeCallbacks::nativeQueryIAPItems({kCoin4, "a.first"}, {"second 4", "second a"}, {"third 4", "third a"},
                                         {true, false});
    EXPECT_EQ(queried, 0);
    step();
    EXPECT_EQ(queried, 1);
    EXPECT_EQ(inventory->getSku(kCoin4), (SkuItem{kCoin4, "third 4", "second 4", true}));
    EXPECT_EQ(inventory->getSku("a.first"), (SkuItem{"a.first", "third a", "second a", false}));
}

TEST_F(IAPInventoryTest, EmptyQueryReplyChangesNothingAndStillCallsBack) {
    auto before = inventory->getItems();
    int queried = 0;
    inventory->queryInventory([&queried] { ++queried; });
    // An empty reply does not mean that the products are gone: the stored items stay as they were,
    // and the caller is still told that the query has ended.
    NativeCallbacks::nativeQueryIAPItems({}, {}, {}, {});
    step();
    EXPECT_EQ(queried, 1);
    EXPECT_EQ(inventory->getItems(), before);
}

TEST_F(IAPInventoryTest, ShareAnswerReachesTheLastShareCallbackOrIsDropped) {
    FacebookAgent* agent = FacebookAgent::getInstance();
    NativeCallbacks::nativeFBShareDialog(true);  // nobody asked: dropped
    // Delivers the stray answer before a call-back is installed; left in the queue, it could reach
    // one of those below.
    step();
    std::vector<bool> first, second;
    agent->shareDialog("a", "b", [&first](bool shared) { first.push_back(shared); });
    // Takes the single share slot from the first call-back, which therefore hears nothing.
    agent->shareDialog("a", "b", [&second](bool shared) { second.push_back(shared); });
    NativeCallbacks::nativeFBShareDialog(false);
    step();
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(second, std::vector<bool>{false});
}

} // namespace
