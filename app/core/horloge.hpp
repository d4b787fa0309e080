#pragma once
// The local clock, in the records' timestamp unit.
#include <chrono>

#include "app/core/records.hpp"

namespace merovak {

inline Horodatage maintenant() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace merovak
