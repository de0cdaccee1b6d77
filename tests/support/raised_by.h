// The error number an operation raised, or nothing when it returned normally.
#pragma once

#include <optional>
#include <utility>

#include "errors/error.h"

namespace zarn::testing {

template <typename Operation>
std::optional<ErrorNumber> RaisedBy(Operation&& operation) {
  try {
    std::forward<Operation>(operation)();
  } catch (const ZarnError& error) {
    return error.number;
  }
  return std::nullopt;
}

}  // namespace zarn::testing
