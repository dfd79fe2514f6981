// Tables and damaged files shared by the tests and the fuzzer's seed corpus.
#ifndef CVT2CSV_QRL2_TESTING_FIXTURES_H_
#define CVT2CSV_QRL2_TESTING_FIXTURES_H_

#include <string>
#include <vector>

#include "qrl2/testing/file_builder.h"

namespace qrl2::testing {

// Three fields of the three kinds of type code, two records with a line break and a ";".
TTable Movies();

struct TDamagedFile {
  const char* What;
  std::string Bytes;
  std::string ErrorText;  // What loading it must report.
};

// One file for each way in which the loader refuses a file.
std::vector<TDamagedFile> DamagedFiles();

}  // namespace qrl2::testing

#endif  // CVT2CSV_QRL2_TESTING_FIXTURES_H_
