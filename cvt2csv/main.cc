#include "cvt2csv/front_end.h"
#include "platform/platform.h"

int main(int argc, char** argv) { return platform::RunWithArguments(argc, argv, cvt2csv::Run); }
