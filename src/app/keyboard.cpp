#include "app/keyboard.h"

#include <cerrno>
#include <ios>

#include "study/interruption.h"

#ifdef _WIN32
#include <io.h>
#else
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace kestro {

Keyboard::Keyboard() { setg(buffer_, buffer_, buffer_); }

Keyboard::int_type Keyboard::underflow() {
  for (;;) {
    stop_if_interrupted();
#ifdef _WIN32
    const int n = _read(0, buffer_, static_cast<unsigned>(sizeof buffer_));
#else
    const ssize_t n = ::read(0, buffer_, sizeof buffer_);
#endif
    if (n > 0) {
      setg(buffer_, buffer_, buffer_ + n);
      return traits_type::to_int_type(buffer_[0]);
    }
    // A read cut short by a signal is tried again once the signal is seen
    // to; the end of the input ends the answers, and a stream that cannot
    // be read (a folder, a closed descriptor) is an error of the keyboard,
    // whose reason errno keeps.
    if (n == 0) return traits_type::eof();
    if (errno == EINTR) continue;
    throw std::ios_base::failure("the keyboard cannot be read");
  }
}

std::streamsize Keyboard::showmanyc() {
#ifdef _WIN32
  return 0;
#else
  int ready = 0;
  if (::ioctl(0, FIONREAD, &ready) == 0) return ready > 0 ? ready : 0;
  pollfd p{0, POLLIN, 0};
  return ::poll(&p, 1, 0) == 1 && (p.revents & POLLIN) != 0 ? 1 : 0;
#endif
}

}  // namespace kestro
