// What the process needs from its console before the run starts.
#pragma once

namespace kestro {

// Unbuffered, untied standard streams (the I/O layer buffers itself) and,
// on POSIX, a broken pipe reported as a write error instead of a signal.
void prepare_process();
// True when standard output is a terminal whose locale expects UTF-8.
bool screen_wants_utf8();
// The same for standard error, where the diagnostics go.
bool errors_want_utf8();
// True when standard input is a terminal, where the user types.
bool keyboard_is_terminal();
// True when the user's locale expects UTF-8, whether standard output is a
// terminal or a file it is redirected to.
bool locale_wants_utf8();

}  // namespace kestro
