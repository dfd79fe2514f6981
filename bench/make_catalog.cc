// Writes a large catalog for the benchmark, and the same rows as an RFC 4180
// CSV file for loading into SQLite:
//   make_catalog records catalog.cvt rows.csv [movies|memos|empty|marked]
// movies: ten fields of titles, years, names and two-line memos (the default);
// memos: one field, each value 50 KB of ";"; empty: one field, each value empty;
// marked: movies whose every thousandth memo ends in byte 0xAA, which the
// Greek page (CP1253) has no character for, so that a conversion from it
// fails on several writing threads at once.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "qrl2/testing/file_builder.h"

namespace {

const std::vector<qrl2::testing::TField> kFields = {
    {"Title", 0},   {"Year", 1},   {"Director", 0}, {"Length", 1}, {"Genre", 0},
    {"Country", 0}, {"Medium", 0}, {"Location", 0}, {"Rating", 1}, {"Notes", 0}};

const char* const kWords[] = {"Night",  "Blue",  "River",  "Last",   "City", "Dream", "Red",
                              "Garden", "Storm", "Silent", "Winter", "Road", "Star",  "House"};
const char* const kNames[] = {"Anna Berg", "Paul Roth", "Mia Costa", "Jan Novak",
                              "Eva Lind",  "Tom Weiss", "Lea Marin", "Ugo Bassi"};
const char* const kGenres[] = {"Drama", "Comedy", "Horror", "War", "Western", "Sci-fi"};
const char* const kCountries[] = {"France", "Italy", "Japan", "USA", "Sweden", "Brazil"};
const char* const kMedia[] = {"DVD", "VHS", "Blu-ray", "File"};

template <size_t N>
const char* Pick(std::mt19937& rng, const char* const (&items)[N]) {
  return items[rng() % N];
}

std::vector<std::string> MakeRecord(std::mt19937& rng, uint32_t n) {
  std::string title = Pick(rng, kWords);
  for (auto w = 1 + rng() % 3; w > 0; --w) title += std::string(" ") + Pick(rng, kWords);
  if (n % 50 == 0) title += "; Part II";
  std::string location =
      "Shelf " + std::to_string(rng() % 40) + ", row " + std::to_string(rng() % 9);
  if (n % 20 == 0) location = "D:\\Movies\\" + std::to_string(n) + ".avi";
  std::string notes;  // A two-line memo in three records of four.
  if (rng() % 4 != 0) {
    notes = "Bought in " + std::to_string(1990 + rng() % 30) + "\r\nLent to " + Pick(rng, kNames);
  }
  return {title,
          std::to_string(1920 + rng() % 100),
          Pick(rng, kNames),
          std::to_string(70 + rng() % 120),
          Pick(rng, kGenres),
          Pick(rng, kCountries),
          Pick(rng, kMedia),
          location,
          std::to_string(1 + rng() % 9) + "." + std::to_string(rng() % 10),
          notes};
}

std::string Quoted(const std::string& value) {
  if (value.find_first_of(",\"\r\n") == std::string::npos) return value;
  std::string quoted = "\"";
  for (char c : value) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::cerr << "usage: make_catalog records catalog.cvt rows.csv [movies|memos|empty|marked]\n";
    return 2;
  }
  const std::string kind = argc == 5 ? argv[4] : "movies";
  const bool movies = kind == "movies" || kind == "marked";
  if (!movies && kind != "memos" && kind != "empty") {
    std::cerr << "make_catalog: unknown kind " << kind << "\n";
    return 2;
  }
  const uint32_t records = static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10));
  std::ofstream cvt(argv[2], std::ios::binary);
  std::ofstream csv(argv[3], std::ios::binary);
  std::mt19937 rng(42);

  const std::vector<qrl2::testing::TField> fields =
      movies ? kFields : std::vector<qrl2::testing::TField>{{"Notes", 0}};
  const std::string memo(50 * 1024, ';');

  qrl2::testing::TFileBuilder file;
  file.Head().String("Movies").Long(static_cast<int32_t>(fields.size()));
  file.Long(static_cast<int32_t>(records));
  for (const auto& field : fields) file.Byte(field.TypeCode).String(field.Name);
  for (size_t i = 0; i < fields.size(); ++i) csv << (i ? "," : "") << fields[i].Name;
  csv << "\r\n";

  for (uint32_t n = 0; n < records; ++n) {
    std::vector<std::string> record = movies            ? MakeRecord(rng, n)
                                      : kind == "memos" ? std::vector<std::string>{memo}
                                                        : std::vector<std::string>{""};
    if (kind == "marked" && n % 1000 == 999) record.back() += '\xAA';
    file.Prefix();
    for (size_t i = 0; i < record.size(); ++i) {
      file.String(record[i]);
      csv << (i ? "," : "") << Quoted(record[i]);
    }
    csv << "\r\n";
    if (n % 10000 == 0) cvt << file.TakeBytes();
  }
  cvt << file.TakeBytes();
  cvt.close();
  csv.close();
  return cvt && csv ? 0 : 1;
}
