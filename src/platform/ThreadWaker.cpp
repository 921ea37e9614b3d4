#include "platform/ThreadWaker.h"

#include <QSocketNotifier>
#include <cerrno>
#include <cstdint>
#include <stdexcept>
#include <sys/eventfd.h>
#include <unistd.h>

namespace kaldo {

ThreadWaker::ThreadWaker(std::function<void()> handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler)) {
  fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (fd_ < 0) throw std::runtime_error("eventfd failed");
  notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &ThreadWaker::Drain);
}

ThreadWaker::~ThreadWaker() {
  delete notifier_;
  ::close(fd_);
}

void ThreadWaker::Wake() {
  const std::uint64_t one = 1;
  // A full counter (never reached in practice) or a signal: the wake is already pending or the
  // write is tried again.
  while (::write(fd_, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

void ThreadWaker::Drain() {
  std::uint64_t count = 0;
  while (::read(fd_, &count, sizeof count) < 0 && errno == EINTR) {
  }
  handler_();
}

}  // namespace kaldo
