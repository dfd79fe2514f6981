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

// A catalog built for rescues, and where each of its records begins.
struct TRescueCatalog {
  TTable Table;
  std::string Bytes;
  std::vector<size_t> RecordStarts;  // And, last, the end of the records.
};
// 240 records whose prefixes vary, whose values are unique (a title
// "Film <n>"), some empty.
TRescueCatalog RescueCatalog(const TLayout& layout = {});
// The file of `table`, and where each of its records begins; with more
// bytes after its records, such as a further table.
TRescueCatalog CatalogOf(const TTable& table, const TLayout& layout = {},
                         const std::string& after = "");

// A catalog damaged in one way, as disks and copies damage them, and the
// records of its first table before the damage, in order, which a rescue
// may keep, and must keep where the damage did not reach them.
struct TRescueCase {
  std::string What;
  std::string Bytes;
  int32_t Count;  // The records the head promises.
  std::vector<std::vector<std::string>> Records;
  // Where the records' bytes begin, and how they are read.
  size_t RecordsAt = 0;
  size_t Fields = 3;
  bool LowFirst = true;
  bool MoreTables = false;
  // Whether the rescue keeps its promise: not where damage reaches a record
  // one of whose values holds records of the table, which read as records.
  bool Promised = true;
};
// Every kind of damage a rescue is tried on: cuts, impossible and wrong
// lengths, changed, inserted and deleted bytes, blocks of zeros at random
// places and every 64 KiB, a zeroed tail, a 0xFF sector, clusters of random
// bytes, of another catalog or stale, duplicated, dropped and swapped
// clusters, values that hold records, records of one layout, a second
// table, a head's count smaller and larger than the records present, both
// byte orders; each says whether the rescue promises to keep its promise.
std::vector<TRescueCase> RescueCases();

}  // namespace qrl2::testing

#endif  // CVT2CSV_QRL2_TESTING_FIXTURES_H_
