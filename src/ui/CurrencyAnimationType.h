#pragma once
// How a currency label shows a new amount: Normal sets it in one step inside a pop of scale and
// colour; Counter counts up (or down) to it during the pop.
#include <cstdint>

#include "platform/Fields.h"

enum class CurrencyAnimationType : int32_t { Normal = 1, Counter = 2 };

TL_ENUM_NAMES(CurrencyAnimationType, {CurrencyAnimationType::Normal, "Normal"},
              {CurrencyAnimationType::Counter, "Counter"});
