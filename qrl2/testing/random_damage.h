// A generated catalog damaged as a string of bytes says, as disks and copies
// damage catalogs: for the rescue's fuzzer, and for the tests that keep what
// it found.
#ifndef CVT2CSV_QRL2_TESTING_RANDOM_DAMAGE_H_
#define CVT2CSV_QRL2_TESTING_RANDOM_DAMAGE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qrl2::testing {

struct TRandomDamage {
  std::string Whole;  // The catalog before the damage.
  std::string Bytes;  // And after it.
  int32_t Count = 0;  // The records its head counts.
  // The records as the damaged bytes hold them, which a rescue may keep: a
  // changed byte of a value's text reads whole.
  std::vector<std::vector<std::string>> Records;
  // Damage reached the length or label of a value that holds records of
  // the table: nothing then tells those records from the catalog's.
  bool Unframed = false;
  // How many records begin before the bytes end. Where the bytes end just
  // where a record ended, those after it leave no trace, and a rescue tells
  // that end only where no other stretch can have held them.
  size_t BeforeTheEnd = 0;
  // Where the records' bytes begin, and how many values each holds.
  size_t RecordsAt = 0;
  size_t Fields = 0;
  // Whether the rescue keeps its promise for the catalog and its damage: no
  // value holds records, no bytes were moved, copied or flipped.
  bool Promised = true;
};

// The input's first bytes choose the catalog: its fields, a few dozen
// records at most, and which values hold records of the same table; the
// rest, six bytes at a time, each damage: a cut, a block of zeros, a length
// that cannot be, a block of 0xFF or of random bytes (those never inside a
// block of zeros, which reads back as zeros whatever else befell it, and a
// cut never less than 512 bytes into one), bytes of another catalog of the
// same layout, bytes copied, dropped or swapped, a bit of a length flipped.
TRandomDamage RandomDamage(const uint8_t* data, size_t size);

}  // namespace qrl2::testing

#endif  // CVT2CSV_QRL2_TESTING_RANDOM_DAMAGE_H_
