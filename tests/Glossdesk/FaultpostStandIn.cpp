// Stands in for the reporter program beside FatalRoads: records how it was
// started, the name of the report it was handed and the parameters file it
// found, for FatalRoadsTest to check.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits.h>
#include <string>
#include <unistd.h>

namespace {

bool WriteFile(const std::string& Path, const std::string& Text) {
  const std::string Temporary = Path + ".part";
  {
    std::ofstream Stream(Temporary, std::ios::binary | std::ios::trunc);
    Stream << Text;
    if (!Stream.flush())
      return false;
  }
  return std::rename(Temporary.c_str(), Path.c_str()) == 0;
}

} // namespace

int main(int argc, char** argv) {
  const char* Record = std::getenv("FAULTPOST_STANDIN_RECORD");
  const char* DataHome = std::getenv("XDG_DATA_HOME");
  if (Record == nullptr || DataHome == nullptr)
    return 2;
  char Exe[PATH_MAX] = {};
  const ssize_t Length = readlink("/proc/self/exe", Exe, sizeof(Exe) - 1);
  std::string Text = "argc=" + std::to_string(argc) + "\n";
  Text += "argv0=" + std::string(argv[0]) + "\n";
  Text += "exe=" + std::string(Exe, Length > 0 ? static_cast<std::size_t>(Length) : 0) + "\n";
  // A reporter slow to start: it reads once the gate stands.
  if (const char* Gate = std::getenv("FAULTPOST_STANDIN_GATE"))
    for (int Round = 0; Round < 3000 && access(Gate, F_OK) != 0; ++Round)
      usleep(10000);
  // The report the editor handed on, as the reporter takes it.
  const char* Name = std::getenv("FAULTPOST_PARAMS_FILE");
  std::ifstream Params(std::string(DataHome) + "/Calmora/Faultpost/" +
                           (Name != nullptr ? Name : "Faultpost.msg"),
                       std::ios::binary);
  const bool Found = Params.is_open();
  const std::string Content((std::istreambuf_iterator<char>(Params)),
                            std::istreambuf_iterator<char>());
  Text += "name=" + std::string(Name != nullptr ? Name : "") + "\n";
  Text += "params=" + std::string(Found ? "found" : "missing") + "\n";
  // The parameters file first, so the record appears only when both are there.
  return WriteFile(std::string(Record) + ".msg", Content) && WriteFile(Record, Text) ? 0 : 1;
}
