// A library that leaves a mark when the loader runs its initialisers: it
// stands in for a module someone else put in a module's place, and shows
// whether its code ran at all, even where the library is refused afterwards.
// The mark is a line appended to the file TIMBROLA_TEST_MARK names. Built
// with MARK_ON_LOAD_CALLS_MISSING it also calls a function no library
// defines, as a module built against another version of a library would.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

// Found by dlsym, as a module's entry record is.
extern "C" __attribute__((visibility("default"))) const int mark_on_load_entry = 1;

#ifdef MARK_ON_LOAD_CALLS_MISSING
extern "C" void timbrola_test_defined_nowhere();
#endif

namespace {

__attribute__((constructor)) void LeaveMark() {
    const char* mark = getenv("TIMBROLA_TEST_MARK");
    if (!mark) return;
    const int file = open(mark, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (file < 0) return;
    constexpr char line[] = "loaded\n";
    [[maybe_unused]] const ssize_t written = write(file, line, sizeof line - 1);
    close(file);
#ifdef MARK_ON_LOAD_CALLS_MISSING
    timbrola_test_defined_nowhere();
#endif
}

}  // namespace
