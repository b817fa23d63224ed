/*
 * Tests for composing a fatal-signal report into a caller's buffer. The report's first line
 * depends on the signal kind, and addresses are printed as 16 zero-padded hex digits. Return
 * addresses are listed with their repeat counts and a left-out count, and a report longer than the
 * buffer is cut at the buffer's end with nothing written past it. MakeSignal sets the fields the
 * first line needs. Compose runs the formatter into a 4096-byte buffer and turns the returned
 * length into a string.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "Include/Cpp/FaultpostParams/SignalReport.h"

namespace {

using Platform::TFatalSignal;
using Platform::TFatalSignalKind;

// Only the fields behind the first line are set; instruction and return-address fields keep
// TFatalSignal's defaults, which the first test expects to print as a zero instruction and no
// return-address list.
TFatalSignal MakeSignal(const char* Name, TFatalSignalKind Kind, bool HasAddress,
                        std::uintptr_t Address, int SenderId = 0) {
  TFatalSignal Signal;
  Signal.Name = Name;
  Signal.Kind = Kind;
  Signal.HasAddress = HasAddress;
  Signal.Address = Address;
  Signal.SenderId = SenderId;
  return Signal;
}

// The formatter returns how many bytes it wrote, so the string is built from that length and never
// relies on a terminator.
std::string Compose(const TFatalSignal& Signal) {
  char Buffer[4096];
  return std::string(Buffer, ComposeFatalSignalMessage(Signal, Buffer, sizeof Buffer));
}

// The first line of the message for the kinds the crashing test children do
// not reach; the places below are outside every module, so written as
// addresses.
TEST(SignalReport, TheMessageSaysWhatHappenedInWordsAUserCanPassOn) {
  // Each kind pairs with its expected first line; the address is printed only when HasAddress is
  // set, e.g. 0xabc becomes 0x0000000000000abc.
  const struct {
    TFatalSignal Signal;
    const char* Error;
  } Cases[] = {
      {MakeSignal("SIGSEGV", TFatalSignalKind::AccessNotAllowed, true, 0x5000),
       "Error: Access violation at address 0x0000000000005000: the memory there may not be used "
       "this way"},
      {MakeSignal("SIGSEGV", TFatalSignalKind::AccessViolation, false, 0),
       "Error: Access violation"},
      {MakeSignal("SIGBUS", TFatalSignalKind::BusMisaligned, true, 0x5001),
       "Error: Bus error at address 0x0000000000005001: the address is misaligned"},
      {MakeSignal("SIGBUS", TFatalSignalKind::BusError, true, 0x5000),
       "Error: Bus error at address 0x0000000000005000"},
      {MakeSignal("SIGFPE", TFatalSignalKind::IntegerOverflow, true, 0xabc),
       "Error: Integer overflow at address 0x0000000000000abc"},
      {MakeSignal("SIGFPE", TFatalSignalKind::FloatDivideByZero, true, 0xabc),
       "Error: Floating-point division by zero at address 0x0000000000000abc"},
      {MakeSignal("SIGFPE", TFatalSignalKind::FloatInvalid, true, 0xabc),
       "Error: Invalid floating-point operation at address 0x0000000000000abc"},
      {MakeSignal("SIGFPE", TFatalSignalKind::ArithmeticError, true, 0xabc),
       "Error: Arithmetic error at address 0x0000000000000abc"},
      {MakeSignal("SIGSEGV", TFatalSignalKind::RaisedItself, false, 0),
       "Error: The program raised the signal SIGSEGV itself"},
      {MakeSignal("SIGBUS", TFatalSignalKind::Sent, false, 0, 4242),
       "Error: The signal SIGBUS was sent to the program by process 4242"},
  };
  // Every case ends with the same tail: the signal's name, the instruction address and a blank
  // line.
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Error);
    // SCOPED_TRACE names the failing case by its expected first line, since all cases share one
    // loop.
    EXPECT_EQ(Compose(Case.Signal), Case.Error + std::string("\nException name: ") +
                                        Case.Signal.Name +
                                        "\nInstruction address: 0x0000000000000000\n\n");
  }
}

TEST(SignalReport, TheMessageListsTheReturnAddressesWithTheTimesOfARecursion) {
  TFatalSignal Signal =
      MakeSignal("SIGSEGV", TFatalSignalKind::StackOverflow, true, 0x7ffc00001000);
  Signal.Instruction = 0x1234;
  Signal.ReturnAddresses[0] = 0x2000;
  // A count of 1 prints the address alone, while a larger count adds ", N times", so 0x2000 seen 3
  // times reads "0x0000000000002000, 3 times".
  Signal.ReturnAddressTimes[0] = 3;
  Signal.ReturnAddresses[1] = 0x3000;
  Signal.ReturnAddressTimes[1] = 1;
  Signal.ReturnAddressCount = 2;
  EXPECT_EQ(Compose(Signal), "Error: Stack overflow at address 0x00007ffc00001000\n"
                             "Exception name: SIGSEGV\n"
                             "Instruction address: 0x0000000000001234\n"
                             "Return addresses:\n"
                             "  0x0000000000002000, 3 times\n"
                             "  0x0000000000003000\n"
                             "\n");
}

// The return addresses beyond the list are told as left out, on a line of
// the list, as a cut trace tells its bytes.
TEST(SignalReport, TheMessageTellsHowManyReturnAddressesItLeftOut) {
  TFatalSignal Signal = MakeSignal("SIGSEGV", TFatalSignalKind::AccessNotMapped, true, 0);
  Signal.Instruction = 0x1234;
  Signal.ReturnAddresses[0] = 0x2000;
  Signal.ReturnAddressTimes[0] = 1;
  Signal.ReturnAddressCount = 1;
  // The left-out count is printed as its own indented line after the listed addresses.
  Signal.ReturnAddressesLeftOut = 4952;
  EXPECT_EQ(Compose(Signal), "Error: Access violation at address 0x0000000000000000: no memory "
                             "is mapped there\n"
                             "Exception name: SIGSEGV\n"
                             "Instruction address: 0x0000000000001234\n"
                             "Return addresses:\n"
                             "  0x0000000000002000\n"
                             "  [... 4952 return addresses left out ...]\n"
                             "\n");
}

TEST(SignalReport, AMessageLongerThanItsBufferIsCutAtTheBuffersEnd) {
  TFatalSignal Signal = MakeSignal("SIGSEGV", TFatalSignalKind::AccessNotMapped, true, 0);
  // Filling every slot with seven-digit repeat counts makes the message long enough that every
  // chosen cut falls inside it.
  Signal.ReturnAddressCount = Platform::MaxReturnAddresses;
  for (std::size_t Index = 0; Index < Signal.ReturnAddressCount; ++Index)
    Signal.ReturnAddressTimes[Index] = 1000000 + static_cast<std::uint32_t>(Index);
  const std::string Whole = Compose(Signal);
  // Cut after "Error: ", inside the last number, and inside the last word.
  const std::size_t Sizes[] = {0, 7, Whole.size() - 10, Whole.size() - 5};
  for (const std::size_t Size : Sizes) {
    SCOPED_TRACE(Size);
    // The 8 guard bytes of '#' past Size catch any write beyond the stated capacity, a terminator
    // included.
    std::string Buffer(Size + 8, '#');
    const std::size_t Length = ComposeFatalSignalMessage(Signal, Buffer.data(), Size);
    // When the message is cut, the returned length equals the capacity exactly; with Size 0
    // nothing is written and 0 is returned.
    EXPECT_EQ(Length, Size);
    EXPECT_EQ(Buffer.substr(0, Length), Whole.substr(0, Length));
    EXPECT_EQ(Buffer.substr(Size), std::string(8, '#'));
  }
}

} // namespace
