// Arbitrary bytes as a returned translator's file: after the editor's checks,
// the open refuses the file as invalid, or gives a file that is validated
// against a project and imported into it. Nothing else may happen: no crash,
// no fatal error, no other exception.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "Include/Cpp/Translation/Component.h"
#include "Include/Cpp/Translation/Form.h"
#include "Include/Cpp/Translation/Message.h"
#include "Include/Cpp/Translation/MessageList.h"
#include "Include/Cpp/Translation/Text.h"
#include "Include/Cpp/Translation/TextList.h"
#include "Include/Cpp/Translation/TranslationProject.h"
#include "Include/Cpp/Translation/TranslatorsFile.h"
#include "tests/support/ScratchFile.h"

namespace {

using namespace Translation;

// The project that the seeds were exported from: a form with a component, a
// text and a message, and the project's own text and message.
std::unique_ptr<TTranslationProject> MakeProject(const std::string& Path) {
  std::remove(Path.c_str());
  auto Project = std::make_unique<TTranslationProject>(Path, "en");
  Project->SetID("Fuzz");
  Project->AddLanguage("fr");
  Project->AddForm("MainForm");
  TFormPointer Form = Project->GetForm(0);
  TComponent Component("OKBtn", "TButton");
  Component.SetCaption("", "OK");
  Form->AddComponent(Component);
  TText Text("Greeting");
  Text.SetText("", "Hello");
  Form->AddTextList()->Add(Text);
  TMessage Message("Saved");
  Message.SetTitle("", "Saved");
  Form->AddMessageList()->Add(Message);
  TText Hello("Hello");
  Hello.SetText("", "Hello!");
  Project->AddTextList()->Add(Hello);
  TMessage NoFile("NoFile");
  NoFile.SetMessage("", "No file.");
  Project->AddMessageList()->Add(NoFile);
  return Project;
}

TTranslationProject& Project() {
  static const TestSupport::TScratchFile Scratch("translatorsfile-fuzz-project-");
  static const std::unique_ptr<TTranslationProject> Project = MakeProject(Scratch.Path());
  return *Project;
}

const TestSupport::TScratchFile& ReturnedFile() {
  static const TestSupport::TScratchFile Scratch("translatorsfile-fuzz-");
  return Scratch;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  TTranslationProject& Target = Project();
  const TestSupport::TScratchFile& File = ReturnedFile();
  File.Write(Data, Size);
  const std::string& Path = File.Path();
  if (!TTranslationProject::IsTranslationProject(Path) ||
      !TTranslationProject::IsTranslatorsFile(Path) ||
      !TTranslationProject::CompatibleTranslationProjectVersion(Path) ||
      TTranslationProject::GetFileState(Path) == INVALID ||
      !TTranslationProject::VerifyCheckSum(Path))
    return 0;
  try {
    const TTranslationProject Returned(Path);
    // The editor refuses a file of another project itself.
    Target.SetID(Returned.GetID());
    TranslatorsFile::ValidateTranslatorsFile(Target, Returned);
    TranslatorsFile::ImportTranslatorsFile(Target, Returned);
  } catch (const EInvalidFile&) {
  }
  return 0;
}
