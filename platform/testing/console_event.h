// A console's event delivered to the program's own handler, as Windows
// delivers it, for the tests: Wine cannot send a console's close event.
#ifndef CVT2CSV_PLATFORM_TESTING_CONSOLE_EVENT_H_
#define CVT2CSV_PLATFORM_TESTING_CONSOLE_EVENT_H_

namespace platform::testing {

// CTRL_C_EVENT (0), CTRL_BREAK_EVENT (1) or CTRL_CLOSE_EVENT (2); for these
// the handler ends the process. Windows only.
void DeliverConsoleEvent(unsigned long event);

}  // namespace platform::testing

#endif  // CVT2CSV_PLATFORM_TESTING_CONSOLE_EVENT_H_
