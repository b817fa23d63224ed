// A save killed at any moment leaves a file that opens with the old content,
// opens with the new content, or is refused as interrupted; never one that
// opens with a mixture.
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "Include/Cpp/Translation/Component.h"
#include "Include/Cpp/Translation/Form.h"
#include "Include/Cpp/Translation/ImageList.h"
#include "Include/Cpp/Translation/Impl/TranslationProjectImpl.h"
#include "Include/Cpp/Translation/Text.h"
#include "Include/Cpp/Translation/TextList.h"
#include "Include/Cpp/Translation/TranslationProject.h"
#include "tests/support/ScratchFolder.h"

using Translation::TTranslationProject;

namespace {

constexpr int FORMS = 20;
constexpr int COMPONENTS = 25;
constexpr int TEXT_LISTS = 4;
constexpr int TEXTS = 250;

// Every value of the project carries the same tag: "old" or "new".
void SetAll(TTranslationProject& Project, const std::string& Tag) {
  for (int Form = 0; Form < Project.FormCount(); ++Form)
    for (int Index = 0; Index < Project.GetForm(Form)->ComponentCount(); ++Index)
      Project.GetForm(Form)->GetComponent(Index)->SetCaption("", Tag + std::to_string(Index));
  for (int List = 0; List < Project.TextListCount(); ++List)
    for (int Index = 0; Index < Project.GetTextList(List)->Count(); ++Index)
      Project.GetTextList(List)->Get(Index)->SetText("", Tag + std::string(Index % 7 * 10, 'x'));
}

// "old" or "new" when every value carries it, else "mixed".
std::string TagOf(const TTranslationProject& Project) {
  std::string Tag;
  auto See = [&Tag](const std::string& Value) {
    const std::string This = Value.substr(0, 3);
    if (Tag.empty())
      Tag = This;
    else if (Tag != This)
      Tag = "mixed";
  };
  for (int Form = 0; Form < Project.FormCount(); ++Form)
    for (int Index = 0; Index < Project.GetForm(Form)->ComponentCount(); ++Index)
      See(Project.GetForm(Form)->GetComponent(Index)->GetCaption("").Get());
  for (int List = 0; List < Project.TextListCount(); ++List)
    for (int Index = 0; Index < Project.GetTextList(List)->Count(); ++Index)
      See(Project.GetTextList(List)->Get(Index)->GetText("").Get());
  return Tag;
}

// Runs Body in a child process. Body calls Ready once it has done what must
// not be cut short; the parent kills the child DelayMicroseconds after that
// (never when negative: the child must then end well). Returns the
// microseconds from the start to the child's end.
long RunInChild(long DelayMicroseconds,
                const std::function<void(const std::function<void()>& Ready)>& Body) {
  const auto Start = std::chrono::steady_clock::now();
  int Ready[2];
  if (pipe(Ready) != 0) {
    ADD_FAILURE() << "pipe failed";
    return 0;
  }
  const pid_t Child = fork();
  if (Child == -1) {
    ADD_FAILURE() << "fork failed";
    return 0;
  }
  if (Child == 0) {
    close(Ready[0]);
    try {
      Body([&Ready] { (void)!write(Ready[1], "r", 1); });
    } catch (...) {
      _exit(2);
    }
    _exit(0);
  }
  close(Ready[1]);
  char Byte = 0;
  // A child that ends before it is ready is waited for, not killed.
  const bool ChildReady = read(Ready[0], &Byte, 1) == 1;
  EXPECT_TRUE(ChildReady);
  close(Ready[0]);
  if (ChildReady && DelayMicroseconds >= 0) {
    if (DelayMicroseconds > 0)
      usleep(static_cast<useconds_t>(DelayMicroseconds));
    kill(Child, SIGKILL);
  }
  int Status = 0;
  waitpid(Child, &Status, 0);
  if (DelayMicroseconds < 0) {
    EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);
  }
  return static_cast<long>(std::chrono::duration_cast<std::chrono::microseconds>(
                               std::chrono::steady_clock::now() - Start)
                               .count());
}

// The child opens the work file, changes every value, and saves; it is
// killed DelayMicroseconds after the changes (never when negative).
long SaveInChild(const std::string& Path, long DelayMicroseconds) {
  return RunInChild(DelayMicroseconds, [&Path](const std::function<void()>& Ready) {
    TTranslationProject Project(Path);
    SetAll(Project, "new");
    // A new text too: the list grows, and blocks move.
    Project.GetTextList(0)->Add();
    Project.GetTextList(0)->Get(TEXTS)->SetText("", "new text");
    Ready();
    if (Project.GetImpl()->Save())
      Project.ClearModified();
  });
}

TEST(CrashTest, AKilledSaveNeverLeavesMixedContent) {
  TestSupport::TScratchFolder Folder;
  const std::string Base = Folder / "base.ctrprj";
  {
    TTranslationProject Project(Base, "en");
    for (int Form = 0; Form < FORMS; ++Form) {
      Project.AddForm("Form" + std::to_string(Form));
      for (int Index = 0; Index < COMPONENTS; ++Index)
        Project.GetForm(Form)->AddComponent(
            Translation::TComponent('C' + std::to_string(Index), "TButton"));
    }
    for (int List = 0; List < TEXT_LISTS; ++List) {
      Translation::TTextListPointer TextList = Project.AddTextList();
      for (int Index = 0; Index < TEXTS; ++Index)
        TextList->Add();
    }
    SetAll(Project, "old");
    Project.Close();
    Project.ClearModified();
  }
  const std::string Contents = TestSupport::ReadWholeFile(Base);
  // How long an uninterrupted save takes here.
  const std::string Calibration = Folder / "calibration.ctrprj";
  TestSupport::WriteWholeFile(Calibration, Contents);
  const long SaveTime = SaveInChild(Calibration, -1);
  {
    TTranslationProject Saved(Calibration);
    EXPECT_EQ(TagOf(Saved), "new");
  }
  int Old = 0, New = 0, Refused = 0;
  constexpr int MOMENTS = 60;
  for (int Moment = 0; Moment < MOMENTS; ++Moment) {
    const std::string Work = Folder / ("work" + std::to_string(Moment) + ".ctrprj");
    TestSupport::WriteWholeFile(Work, Contents);
    SaveInChild(Work, SaveTime * Moment / (MOMENTS - 10));
    try {
      TTranslationProject Opened(Work);
      const std::string Tag = TagOf(Opened);
      EXPECT_NE(Tag, "mixed") << "killed at moment " << Moment;
      (Tag == "old" ? Old : New) += 1;
    } catch (const Translation::EInvalidFile&) {
      EXPECT_EQ(TTranslationProject::GetFileState(Work), Translation::INVALID) << Moment;
      ++Refused;
    }
    std::filesystem::remove(Work);
  }
  RecordProperty("old", Old);
  RecordProperty("new", New);
  RecordProperty("refused", Refused);
  EXPECT_EQ(Old + New + Refused, MOMENTS);
}

// Images go into the file at once, each in an update of its own. A child that
// adds screenshots is killed at many moments: the file then opens with the
// images added so far, every one of them with its own bytes, or is refused as
// interrupted; never with an image of wrong bytes.
TEST(CrashTest, AKilledImageAdditionNeverLeavesWrongBytes) {
  constexpr int SHOTS = 12;
  constexpr std::size_t SHOT_SIZE = 300000;
  TestSupport::TScratchFolder Folder;
  const std::string Base = Folder / "base.ctrprj";
  std::vector<std::string> Shots;
  for (int Shot = 0; Shot < SHOTS; ++Shot) {
    Shots.push_back(Folder / ("shot" + std::to_string(Shot) + ".jpg"));
    TestSupport::WriteWholeFile(Shots.back(),
                                TestSupport::Pattern(SHOT_SIZE, static_cast<unsigned>(Shot)));
  }
  {
    TTranslationProject Project(Base, "en");
    for (int Form = 0; Form < FORMS; ++Form)
      Project.AddForm("Form" + std::to_string(Form));
    Project.Close();
    Project.ClearModified();
  }
  const std::string Contents = TestSupport::ReadWholeFile(Base);
  auto AddInChild = [&](const std::string& Path, long DelayMicroseconds) {
    return RunInChild(DelayMicroseconds, [&](const std::function<void()>& Ready) {
      TTranslationProject Project(Path);
      Ready();
      for (int Shot = 0; Shot < SHOTS; ++Shot)
        Project.GetForm(Shot % FORMS)
            ->GetImageList()
            ->Add(Shots[static_cast<std::size_t>(Shot)])
            .Ignore();
      Project.Close();
      Project.ClearModified();
    });
  };
  // The images a file holds; each must carry the bytes of the file it came
  // from, which its label names.
  auto CheckImages = [&](TTranslationProject& Project, const std::string& Where) {
    int Count = 0;
    for (int Form = 0; Form < Project.FormCount(); ++Form) {
      Translation::TImageListPointer Images = Project.GetForm(Form)->GetImageList();
      for (int Index = 0; Index < Images->Count(); ++Index) {
        const int Shot = std::stoi(Images->GetLabel(Index).substr(4));
        Translation::TImageData Data = Images->GetImageData(Index);
        std::string Bytes(static_cast<std::size_t>(Data->GetSize()), '\0');
        Data->Read(Bytes.data(), 0, Data->GetSize());
        EXPECT_EQ(Bytes, TestSupport::Pattern(SHOT_SIZE, static_cast<unsigned>(Shot)))
            << Where << ", image " << Images->GetLabel(Index);
        ++Count;
      }
    }
    return Count;
  };
  const std::string Calibration = Folder / "calibration.ctrprj";
  TestSupport::WriteWholeFile(Calibration, Contents);
  const long AddTime = AddInChild(Calibration, -1);
  {
    TTranslationProject Added(Calibration);
    EXPECT_EQ(CheckImages(Added, "uninterrupted"), SHOTS);
  }
  int Opened = 0, Refused = 0;
  constexpr int MOMENTS = 40;
  for (int Moment = 0; Moment < MOMENTS; ++Moment) {
    const std::string Work = Folder / ("work" + std::to_string(Moment) + ".ctrprj");
    TestSupport::WriteWholeFile(Work, Contents);
    AddInChild(Work, AddTime * Moment / (MOMENTS - 5));
    try {
      TTranslationProject Project(Work);
      CheckImages(Project, "killed at moment " + std::to_string(Moment));
      ++Opened;
    } catch (const Translation::EInvalidFile&) {
      EXPECT_EQ(TTranslationProject::GetFileState(Work), Translation::INVALID) << Moment;
      ++Refused;
    }
    std::filesystem::remove(Work);
  }
  RecordProperty("opened", Opened);
  RecordProperty("refused", Refused);
  EXPECT_EQ(Opened + Refused, MOMENTS);
}

} // namespace
