// SPDX-License-Identifier: GPL-3.0-or-later
// One libFuzzer target per check, chosen when it is built (KELVARO_FUZZ_TARGET).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "file_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string problem = kelvaro::checks::CheckInput(KELVARO_FUZZ_TARGET, bytes);
  if (!problem.empty()) {
    std::fprintf(stderr, "%s: %s\n", KELVARO_FUZZ_TARGET, problem.c_str());
    std::abort();
  }
  return 0;
}
