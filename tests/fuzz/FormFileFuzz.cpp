// The reader of form-description files on untrusted bytes: whatever it
// returns has identifiers for names, classes, and UTF-8 texts without zero
// bytes; and the import of the file into a new project, twice, reaches none
// of the model's fatal checks. Anything else aborts and is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "Include/Cpp/FileUtils/FileUtils.h"
#include "Include/Cpp/FileUtils/TextFileUtils.h"
#include "Include/Cpp/StringUtils/Unicode.h"
#include "Include/Cpp/Translation/FormUtils.Reader.h"
#include "Include/Cpp/Translation/FormUtils.h"
#include "Include/Cpp/Translation/TranslationProject.h"
#include "Include/Cpp/Utils/MessageBoxes.h"
#include "tests/support/ScratchFile.h"

namespace {

// Valid UTF-8 survives a round trip through the wide form unchanged only when
// it stays within the first plane; the check here is byte-level instead.
bool IsUTF8(const std::string& Text) {
  for (std::size_t Position = 0; Position < Text.size();) {
    const unsigned char Lead = static_cast<unsigned char>(Text[Position]);
    std::size_t Length = Lead < 0x80    ? 1
                         : Lead >= 0xF0 ? 4
                         : Lead >= 0xE0 ? 3
                         : Lead >= 0xC2 ? 2
                                        : 0;
    if (Length == 0 || Lead > 0xF4 || Position + Length > Text.size())
      return false;
    for (std::size_t Index = 1; Index < Length; ++Index)
      if ((static_cast<unsigned char>(Text[Position + Index]) & 0xC0) != 0x80)
        return false;
    Position += Length;
  }
  return true;
}

void Check(bool Condition) {
  if (!Condition)
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  static const TestSupport::TScratchFile Scratch("FormFileFuzz");
  Scratch.Write(Data, Size);
  TextFileUtils::TFileLineReader Reader(Scratch.Path(), Memory::TShared<Progress::TProgress>());
  Translation::FormUtils::TFormFileFault Fault = Translation::FormUtils::TFormFileFault::None;
  const Translation::FormUtils::TFormObjects Objects =
      Translation::FormUtils::ReadFormObjects(Reader, nullptr, &Fault);
  Check(Fault == Translation::FormUtils::TFormFileFault::None || Objects.empty());
  for (const Translation::FormUtils::TFormObject& Object : Objects) {
    Check(Translation::FormUtils::IsIdentifier(Object.MName));
    Check(!Object.MClassName.empty());
    for (const std::string* Text :
         {&Object.MName, &Object.MClassName, &Object.MCaption, &Object.MHint}) {
      Check(IsUTF8(*Text));
      Check(Text->find('\0') == std::string::npos);
    }
  }

  static const TestSupport::TScratchFile ProjectFile("FormFileFuzzProject");
  // Warnings about left-out objects go nowhere.
  static const struct TQuiet : Utils::AMessageBoxHandler {
    TQuiet() { Utils::SetMessageBoxHandler(this); }
    int MessageBox(const Utils::TMessageBoxRequest&) override { return Utils::IDOK; }
  } Quiet;
  FileUtils::DeleteFile(ProjectFile.Path());
  {
    Translation::TTranslationProject Project(ProjectFile.Path(), "en");
    std::set<std::string> NewComponents;
    const std::string ID =
        Translation::FormUtils::ImportForm(Project, NewComponents, Scratch.Path());
    Check(ID.empty() == Objects.empty());
    Check(Translation::FormUtils::ImportForm(Project, NewComponents, Scratch.Path()) == ID);
  }
  return 0;
}
