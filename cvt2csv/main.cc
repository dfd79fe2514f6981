/*
 * Hands Run to the platform layer, whose result becomes the exit code.
 */
#include "cvt2csv/front_end.h"
#include "platform/console.h"

int main(int argc, char** argv) { return platform::RunWithArguments(argc, argv, cvt2csv::Run); }
