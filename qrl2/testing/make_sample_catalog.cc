// Writes the bundled sample catalog, and optionally the names and values it holds:
//   make_sample_catalog catalog.cvt [values.txt]
// The values file has a line for the field names and one per record, each
// name or value in hexadecimal, separated by commas.
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "qrl2/testing/sample_catalog.h"

namespace {

std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    hex += kDigits[b >> 4];
    hex += kDigits[b & 15];
  }
  return hex;
}

void WriteLine(std::ostream& out, const std::vector<std::string>& values) {
  for (size_t i = 0; i < values.size(); ++i) out << (i ? "," : "") << Hex(values[i]);
  out << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  using namespace qrl2::testing;
  if (argc != 2 && argc != 3) {
    std::cerr << "usage: make_sample_catalog catalog.cvt [values.txt]\n";
    return 2;
  }
  const TTable table = SampleCatalog();
  std::ofstream out(argv[1], std::ios::binary);
  out << BuildFile(table);
  out.close();
  if (argc == 3) {
    std::ofstream values(argv[2], std::ios::binary);
    std::vector<std::string> names;
    for (const TField& field : table.Fields) names.push_back(field.Name);
    WriteLine(values, names);
    for (const auto& record : table.Records) WriteLine(values, record);
    values.close();
    if (!values) return 1;
  }
  return out ? 0 : 1;
}
