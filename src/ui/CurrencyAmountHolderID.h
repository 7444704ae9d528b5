#pragma once
// The currencies a currency panel can show. Stored as 32-bit integers; the values never change.
#include <cstdint>

#include "platform/Fields.h"

enum class CurrencyAmountHolderID : int32_t { Coin = 1, Money = 2 };

TL_ENUM_NAMES(CurrencyAmountHolderID, {CurrencyAmountHolderID::Coin, "Coin"},
              {CurrencyAmountHolderID::Money, "Money"});
