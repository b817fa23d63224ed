// Arbitrary bytes opened as a project file: the static checks answer, and
// the open either refuses the file as invalid or builds a project that saves
// and opens again. Nothing else may happen: no crash, no fatal error, no
// other exception.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Include/Cpp/Translation/TextList.h"
#include "Include/Cpp/Translation/TranslationProject.h"
#include "tests/support/ScratchFile.h"

namespace {

const std::string& ScratchFile() {
  static const TestSupport::TScratchFile Scratch("projectfile-fuzz-");
  return Scratch.Path();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const std::string& Path = ScratchFile();
  std::remove(Path.c_str());
  {
    std::FILE* File = std::fopen(Path.c_str(), "wb");
    if (File == nullptr)
      std::abort();
    if (Size > 0 && std::fwrite(Data, 1, Size, File) != Size)
      std::abort();
    std::fclose(File);
  }
  using Translation::TTranslationProject;
  if (!TTranslationProject::IsTranslationProject(Path))
    return 0;
  TTranslationProject::IsTranslatorsFile(Path);
  TTranslationProject::VerifyCheckSum(Path);
  TTranslationProject::GetFileState(Path);
  TTranslationProject::CompatibleTranslationProjectVersion(Path);
  bool Opened = false;
  try {
    TTranslationProject Project(Path);
    Project.AddTextList();
    Project.Close();
    Opened = true;
  } catch (const Translation::EInvalidFile&) {
  }
  if (Opened) {
    // What opened and was saved opens again.
    TTranslationProject Project(Path);
  }
  return 0;
}
