// Writes the bundled sample catalog: make_sample_catalog examples/catalog.cvt
#include <fstream>
#include <iostream>

#include "qrl2/testing/sample_catalog.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_sample_catalog output.cvt\n";
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary);
  out << qrl2::testing::BuildFile(qrl2::testing::SampleCatalog());
  out.close();
  return out ? 0 : 1;
}
