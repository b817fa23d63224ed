#pragma once

// A text in memory that is slow to read, as a page of a program's memory on
// a loaded machine or on a swap device is: each block of 64 KiB comes only
// Delay after the first read of it (a userfaultfd's thread serves it), or,
// from the block Hung on, never. For the tests of a fatal report whose text
// is read in steps: a step waits Delay at most, the whole read many.
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <linux/userfaultfd.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace TestSupport {

constexpr std::size_t SlowTextBlock = 64 * 1024;

// Size bytes of lines of 1,024 ("m" and LF), then a NUL; null where the
// system lends no userfaultfd (Reason says why). Never freed: a report reads
// it to the process's end.
inline const char* MakeSlowText(std::size_t Size, std::chrono::milliseconds Delay, std::size_t Hung,
                                std::string& Reason) {
  const std::size_t Length = (Size + 1 + SlowTextBlock - 1) / SlowTextBlock * SlowTextBlock;
  void* Memory = mmap(nullptr, Length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (Memory == MAP_FAILED) {
    Reason = std::string("no memory: ") + std::strerror(errno);
    return nullptr;
  }
  // Faults of the program's own code only: no privilege needed.
  const int Faults =
      static_cast<int>(syscall(SYS_userfaultfd, O_CLOEXEC | O_NONBLOCK | UFFD_USER_MODE_ONLY));
  uffdio_api Api{};
  Api.api = UFFD_API;
  uffdio_register Register{};
  Register.range.start = reinterpret_cast<std::uintptr_t>(Memory);
  Register.range.len = Length;
  Register.mode = UFFDIO_REGISTER_MODE_MISSING;
  if (Faults < 0 || ioctl(Faults, UFFDIO_API, &Api) != 0 ||
      ioctl(Faults, UFFDIO_REGISTER, &Register) != 0) {
    Reason = std::string("no userfaultfd: ") + std::strerror(errno);
    return nullptr;
  }
  char* Start = static_cast<char*>(Memory);
  std::thread([=] {
    // The block's bytes, made here and copied in.
    char* Block = static_cast<char*>(
        mmap(nullptr, SlowTextBlock, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    for (;;) {
      pollfd Wait{Faults, POLLIN, 0};
      if (poll(&Wait, 1, -1) < 0)
        continue;
      uffd_msg Message{};
      if (read(Faults, &Message, sizeof Message) != sizeof Message ||
          Message.event != UFFD_EVENT_PAGEFAULT)
        continue;
      const std::size_t Offset =
          (Message.arg.pagefault.address - reinterpret_cast<std::uintptr_t>(Start)) /
          SlowTextBlock * SlowTextBlock;
      if (Offset / SlowTextBlock >= Hung)
        continue;
      std::this_thread::sleep_for(Delay);
      for (std::size_t At = 0; At < SlowTextBlock; ++At) {
        const std::size_t Index = Offset + At;
        Block[At] = Index < Size ? ((Index + 1) % 1024 == 0 ? '\n' : 'm') : '\0';
      }
      uffdio_copy Copy{};
      Copy.dst = reinterpret_cast<std::uintptr_t>(Start + Offset);
      Copy.src = reinterpret_cast<std::uintptr_t>(Block);
      Copy.len = SlowTextBlock;
      ioctl(Faults, UFFDIO_COPY, &Copy);
    }
  }).detach();
  return Start;
}

} // namespace TestSupport
