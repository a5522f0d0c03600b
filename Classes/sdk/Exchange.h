#pragma once
// An order the service holds for this game (a coin package bought outside it) and the list of
// those still to deliver.

#include <cstdint>
#include <string>
#include <vector>

#include "sdk/Enums.h"
#include "sdk/Guid.h"

namespace VemloxSDK {

class JSONObject;

class Exchange {
public:
    // Reads the members of "exchange" through getNestedField: texts, floating-point numbers and
    // "is_free" as true or "true". "kuvret_value" alone decides the token value.
    static Exchange Create(const JSONObject& json);

    virtual Guid getTransactionId() const { return transactionId; }
    virtual void setTransactionId(const Guid& value) { transactionId = value; }
    virtual ExchangeOptionTypes getExchangeType() const { return exchangeType; }
    virtual void setExchangeType(ExchangeOptionTypes value) { exchangeType = value; }
    virtual std::string getExchangeOptionId() const { return exchangeOptionId; }
    virtual void setExchangeOptionId(const std::string& value) { exchangeOptionId = value; }
    virtual float getVemloxTokenValue() const { return vemloxTokenValue; }
    virtual void setVemloxTokenValue(float value) { vemloxTokenValue = value; }
    virtual int32_t getQuantity() const { return quantity; }
    virtual void setQuantity(int32_t value) { quantity = value; }
    virtual bool getIsFree() const { return isFree; }
    virtual void setIsFree(bool value) { isFree = value; }

private:
    Guid transactionId;
    ExchangeOptionTypes exchangeType = kExchangeCreditType;
    std::string exchangeOptionId;
    float vemloxTokenValue = 0;
    int32_t quantity = 0;
    bool isFree = false;
};

class Exchanges : public std::vector<Exchange> {
public:
    // Every element of the root array "exchanges", in order, read by JSON type: texts must be
    // strings (anything else, or an element that is not an object, gives empty text and the
    // element is kept), numbers of any kind, "is_free" only as the boolean true.
    static Exchanges Create(const JSONObject& json);
};

}  // namespace VemloxSDK
