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

// A catalog for rescues: 240 records whose prefixes vary, whose values are
// unique (a title "Film <n>"), some empty, and where each record begins.
struct TRescueCatalog {
  TTable Table;
  std::string Bytes;
  std::vector<size_t> RecordStarts;  // And, last, the end of the records.
};
TRescueCatalog RescueCatalog();

// The rescue catalog damaged in one way: the records whose bytes the damage
// touched, from First to Last; a cut ends the file inside or after First.
struct TRescueCase {
  const char* What;
  std::string Bytes;
  size_t First;
  size_t Last;
  bool Cut = false;
};
std::vector<TRescueCase> RescueCases();

}  // namespace qrl2::testing

#endif  // CVT2CSV_QRL2_TESTING_FIXTURES_H_
