// Streams: the base with its position, and the stream in memory.
#include <algorithm>
#include <cstring>

#include "Platform/ClassLib/Classes.h"
#include "Platform/ClassLib/SysUtils.h"

namespace ClassLib {

std::int64_t TStream::Seek(std::int64_t Offset, TSeekOrigin Origin) {
  // The result is clamped to 0 .. size, so a seek never grows the stream: with size 10, Seek(-3,
  // soEnd) gives 7 and Seek(5, soEnd) gives 10.
  const std::int64_t Base = Origin == soBeginning ? 0 : Origin == soCurrent ? MPosition : GetSize();
  MPosition = std::clamp<std::int64_t>(Base + Offset, 0, GetSize());
  return MPosition;
}

void TStream::ReadBuffer(void* Buffer, std::int64_t Count) {
  // A zero count never calls Read, and a short read raises.
  if (Count != 0 && Read(Buffer, Count) != Count)
    CLASSLIB_RAISE(EReadError, "Stream read error");
}

void TStream::WriteBuffer(const void* Buffer, std::int64_t Count) {
  if (Count != 0 && Write(Buffer, Count) != Count)
    CLASSLIB_RAISE(EWriteError, "Stream write error");
}

void TMemoryStream::SetSize(std::int64_t Size) {
  // A negative size empties the stream, and a position past the new end is pulled back to it.
  MData.resize(static_cast<std::size_t>(std::max<std::int64_t>(Size, 0)));
  MPosition = std::min(MPosition, GetSize());
}

std::int64_t TMemoryStream::Read(void* Buffer, std::int64_t Count) {
  // The count is the bytes left, capped by Count: size 10, position 8 and Count 5 take 2; a
  // negative Count takes none.
  const std::int64_t Taken =
      std::clamp<std::int64_t>(GetSize() - MPosition, 0, std::max<std::int64_t>(Count, 0));
  if (Taken > 0)
    std::memcpy(Buffer, MData.data() + MPosition, static_cast<std::size_t>(Taken));
  MPosition += Taken;
  return Taken;
}

std::int64_t TMemoryStream::Write(const void* Buffer, std::int64_t Count) {
  if (Count <= 0)
    return 0;
  // Writing past the end grows the buffer to position + Count.
  if (MPosition + Count > GetSize())
    MData.resize(static_cast<std::size_t>(MPosition + Count));
  std::memcpy(MData.data() + MPosition, Buffer, static_cast<std::size_t>(Count));
  MPosition += Count;
  return Count;
}

void TMemoryStream::Clear() {
  MData.clear();
  MPosition = 0;
}

} // namespace ClassLib
