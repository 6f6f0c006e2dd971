// A libFuzzer target: built once for each entry point of entry_points.h, named by
// QF_FUZZ_ENTRY (see fuzz/CMakeLists.txt).
#include "entry_points.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qf::fuzz::QF_FUZZ_ENTRY(data, size);
  return 0;
}
