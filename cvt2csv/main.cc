#include "cvt2csv/front_end.h"

int main(int argc, char** argv) { return cvt2csv::Run(argc, argv); }
