// The command line of cvt2csv: banner, usage, one conversion, its outcome line.
#ifndef CVT2CSV_CVT2CSV_FRONT_END_H_
#define CVT2CSV_CVT2CSV_FRONT_END_H_

namespace cvt2csv {

// Runs one conversion for the command line, argv[0] being the program; returns
// the exit code (cvt2csv/outcomes.h).
int Run(int argc, const char* const* argv);

// Runs as when started from the file manager, in a console window of its own
// that closes when the program ends: catalogs dropped on the program become
// workbooks beside them, and the window waits for Enter before it closes.
// Run takes this way when the system says so; the tests take it directly.
int RunInOwnWindow(int argc, const char* const* argv);

}  // namespace cvt2csv

#endif  // CVT2CSV_CVT2CSV_FRONT_END_H_
