/*
 * Turns sample names into paths under KR_SAMPLES_DIR.
 */
#include "tests/support/Samples.h"

namespace krtest {

// fileName must not be null; the file's existence is not checked.
std::string SampleFile(const char* fileName) { return std::string(KR_SAMPLES_DIR) + "/" + fileName; }

}  // namespace krtest
