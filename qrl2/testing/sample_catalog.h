// The small movie catalog bundled as examples/catalog.cvt.
#ifndef CVT2CSV_QRL2_TESTING_SAMPLE_CATALOG_H_
#define CVT2CSV_QRL2_TESTING_SAMPLE_CATALOG_H_

#include "qrl2/testing/file_builder.h"

namespace qrl2::testing {

TTable SampleCatalog();

}  // namespace qrl2::testing

#endif  // CVT2CSV_QRL2_TESTING_SAMPLE_CATALOG_H_
