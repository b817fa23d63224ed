// Project files made by hand to mislead the readers: blocks whose XML is
// well formed but whose numbers, links and references lie. Each file is
// refused as invalid, or opens into a project that can be walked, edited,
// saved and opened again; never a fatal error.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Include/Cpp/Translation/Component.h"
#include "Include/Cpp/Translation/Form.h"
#include "Include/Cpp/Translation/ImageList.h"
#include "Include/Cpp/Translation/Message.h"
#include "Include/Cpp/Translation/MessageList.h"
#include "Include/Cpp/Translation/Text.h"
#include "Include/Cpp/Translation/TextList.h"
#include "Include/Cpp/Translation/TranslationProject.h"
#include "tests/Translation/ProjectFiles.h"
#include "tests/Translation/ProjectTour.h"
#include "tests/support/FatalStandIn.h"
#include "tests/support/ScratchFolder.h"

namespace {

using namespace ProjectFiles;
using Translation::TTranslationProject;

// The project of ProjectTour, saved; its bytes.
std::string MakeProject(const TestSupport::TScratchFolder& Folder) {
  const std::string Path = Folder / "base.ctrprj";
  {
    TTranslationProject Project(Path, "en");
    ProjectTour::AddEveryItem(Project);
    Project.Close();
  }
  return TestSupport::ReadWholeFile(Path);
}

// The IDs of the blocks that hold XML, by the name of their root.
std::map<std::string, int> XmlBlocks(const std::string& Bytes) {
  std::map<std::string, int> Blocks;
  for (const auto& [ID, Entry] : Table(Bytes)) {
    std::string Text;
    try {
      Text = BlockText(Bytes, ID);
    } catch (...) {
      continue;
    }
    const std::size_t Start = Text.find("?><");
    if (Start == std::string::npos)
      continue;
    const std::size_t End = Text.find_first_of(" >/", Start + 3);
    Blocks[Text.substr(Start + 3, End - Start - 3)] = ID;
  }
  return Blocks;
}

// The file with From replaced by To in the block of the root element Root.
std::string Edited(const std::string& Bytes, const std::string& Root, const std::string& From,
                   const std::string& To) {
  const int ID = XmlBlocks(Bytes).at(Root);
  std::string Text = BlockText(Bytes, ID);
  const std::size_t At = Text.find(From);
  EXPECT_NE(At, std::string::npos) << From;
  if (At == std::string::npos)
    return Bytes;
  Text.replace(At, From.size(), To);
  return ReplaceBlock(Bytes, ID, Compress(Text));
}

// Edits through every kind of item, as the editor's pages make them: each
// item copied, changed and assigned back (which sets its ID and links
// again), new items (new IDRefs), erasures (link resets) and a language.
void Edit(TTranslationProject& Project) {
  auto EditTexts = [](Translation::TTextListPointer List) {
    for (int Index = 0; Index < List->Count(); ++Index) {
      Translation::TText Copy(*List->Get(Index));
      Copy.SetText("en", TUnicode("edited"));
      *List->Get(Index) = Copy;
    }
    List->Add();
  };
  auto EditMessages = [](Translation::TMessageListPointer List) {
    for (int Index = 0; Index < List->Count(); ++Index) {
      Translation::TMessage Copy(*List->Get(Index));
      Copy.SetTitle("en", TUnicode("edited"));
      *List->Get(Index) = Copy;
    }
    List->Add();
  };
  for (int F = 0; F < Project.FormCount(); ++F) {
    Translation::TFormPointer Form = Project.GetForm(F);
    for (int Index = 0; Index < Form->ComponentCount(); ++Index) {
      Translation::TComponent Copy(*Form->GetComponent(Index));
      Copy.SetCaption("en", TUnicode("edited"));
      *Form->GetComponent(Index) = Copy;
    }
    for (int Index = 0; Index < Form->TextListCount(); ++Index)
      EditTexts(Form->GetTextList(Index));
    for (int Index = 0; Index < Form->MessageListCount(); ++Index)
      EditMessages(Form->GetMessageList(Index));
  }
  for (int Index = 0; Index < Project.TextListCount(); ++Index)
    EditTexts(Project.GetTextList(Index));
  for (int Index = 0; Index < Project.MessageListCount(); ++Index)
    EditMessages(Project.GetMessageList(Index));
  // A value typed in every language of the project.
  std::vector<std::string> Languages = {Project.GetDefaultLanguage()};
  for (int Index = 0; Index < Project.LanguageCount(); ++Index)
    Languages.push_back(Project.GetLanguage(Index));
  Project.AddForm("Added");
  Project.AddTextList()->Add();
  for (const std::string& Language : Languages) {
    Project.GetForm(Project.FormCount() - 1)->SetCaption(Language, "typed");
    Project.GetTextList(Project.TextListCount() - 1)->Get(0)->SetText(Language, TUnicode("typed"));
  }
  if (Project.TextListCount() > 0 && Project.GetTextList(0)->Count() > 0)
    Project.GetTextList(0)->Erase(0);
  if (Project.MessageListCount() > 0 && Project.GetMessageList(0)->Count() > 0)
    Project.GetMessageList(0)->Erase(0);
  if (Project.FormCount() > 0 && Project.GetForm(0)->ComponentCount() > 0)
    Project.GetForm(0)->EraseComponent(0);
  for (int Index = Project.LanguageCount() - 1; Index >= 0; --Index)
    Project.EraseLanguage(Index);
}

struct TLie {
  const char* Name;
  const char* Root;
  std::string From;
  std::string To;
  std::string Message; // empty: any message
};

std::string Nested(int Depth) {
  std::string Text;
  for (int Level = 0; Level < Depth; ++Level)
    Text += "<a>";
  for (int Level = 0; Level < Depth; ++Level)
    Text += "</a>";
  return Text;
}

// Numbers, links and references that name the wrong thing; the readers
// refuse each as an invalid file.
TEST(HostileFileTest, LyingItemBlocksAreRefused) {
  TestSupport::TScratchFolder Folder;
  const std::string Bytes = MakeProject(Folder);
  std::string ManyImages;
  for (int Index = 0; Index < 100000; ++Index)
    ManyImages += "<Image ID=\"1\"/>";
  const std::vector<TLie> Lies = {
      {"text links to itself", "TextList", "Link=\"12\"", "Link=\"13\"",
       "Link (13) can not link to itself."},
      {"component links to itself", "Form", "Link=\"3\"", "Link=\"4\"",
       "Link (4) can not link to itself."},
      {"message links to itself", "MessageList", "TitleLink=\"15\"", "TitleLink=\"16\"",
       "TitleLink (16) can not link to itself."},
      {"text links to a component", "TextList", "Link=\"12\"", "Link=\"3\"",
       "Invalid Text link. Link='3'."},
      {"text links to a text list", "TextList", "Link=\"12\"", "Link=\"10\"",
       "Invalid Text link. Link='10'."},
      {"component links to a text", "Form", "Link=\"3\"", "Link=\"12\"",
       "Invalid Component link. Link='12'."},
      {"message links to a text", "MessageList", "TitleLink=\"15\"", "TitleLink=\"12\"",
       "Invalid Message Title link. Link='12'."},
      {"link INT_MAX", "TextList", "Link=\"12\"", "Link=\"2147483647\"",
       "Invalid Text link. Link='2147483647'."},
      {"link negative", "TextList", "Link=\"12\"", "Link=\"-7\"", ""},
      {"text IDRef negative", "TextList", "IDRef=\"13\"", "IDRef=\"-13\"", ""},
      {"text IDRef 0", "TextList", "IDRef=\"13\"", "IDRef=\"0\"", ""},
      {"text IDRef of a component", "TextList", "IDRef=\"13\"", "IDRef=\"4\"", ""},
      {"text repeats its list's IDRef", "TextList", "IDRef=\"13\"", "IDRef=\"10\"", ""},
      {"form text list repeats the project's", "Form", "<TextList IDRef=\"5\">",
       "<TextList IDRef=\"10\">", ""},
      {"form image INT_MAX", "Form", "Image=\"1\"", "Image=\"2147483647\"", ""},
      {"text image missing", "TextList", "Image=\"1\"", "Image=\"5\"", ""},
      {"image rect negative", "Form", "Left=\"1\"", "Left=\"-100\"", ""},
      {"image in a second list", "TextList", "<ImageList IDRef=\"11\"/>",
       "<ImageList IDRef=\"11\"><Image ID=\"1\"/></ImageList>",
       "The image with ID='1' is in two image lists."},
      {"image 100000 times in a list", "Form", "<Image ID=\"1\"/>", ManyImages, ""},
      {"image ID INT_MAX", "Images", "ID=\"1\"", "ID=\"2147483647\"", ""},
      {"image block of another item", "Images", "DataID=\"", "DataID=\"9", ""},
      {"components one ID in other letters", "Form", "ID=\"Cancel\"", "ID=\" ok \"", ""},
      {"text ID also in the form", "TextList", "ID=\"Linked\"", "ID=\"FormText\"", ""},
      {"text ID starts with a digit", "TextList", "ID=\"Linked\"", "ID=\"1inked\"", ""},
      {"component type blanks", "Form", "Type=\"TButton\"", "Type=\"  \"", ""},
      {"version out of range", "Form", "<Caption",
       "<Version Lang=\"EN\" Value=\"99999999999\"/><Caption", ""},
      {"elements nested 200000 deep", "Form", "<Caption", Nested(200000) + "<Caption", ""},
      // A language code names values in every item and is written as their
      // Lang attribute: two ASCII letters, each language once. A code of
      // other bytes fails the first value typed in it; a language listed
      // twice, once erased, takes the values of the other with it.
      {"language code blanks", "ProjectInfo", "<Lang Code=\"de\"/>", "<Lang Code=\"  \"/>",
       "'  ' is an invalid language code."},
      {"language code digit", "ProjectInfo", "<Lang Code=\"de\"/>", "<Lang Code=\"d1\"/>",
       "'d1' is an invalid language code."},
      {"language code one two-byte letter", "ProjectInfo", "<Lang Code=\"de\"/>",
       "<Lang Code=\"&#233;\"/>", "'\xC3\xA9' is an invalid language code."},
      {"language code markup", "ProjectInfo", "<Lang Code=\"de\"/>", "<Lang Code=\"&lt;&gt;\"/>",
       "'<>' is an invalid language code."},
      {"default language blanks", "ProjectInfo", "Default=\"en\"", "Default=\"  \"",
       "'  ' is an invalid language code."},
      {"language listed twice", "ProjectInfo", "<Lang Code=\"de\"/>",
       "<Lang Code=\"de\"/><Lang Code=\"DE\"/>",
       "Language 'DE' already exist in the translation project."},
      {"default language listed", "ProjectInfo", "<Lang Code=\"de\"/>",
       "<Lang Code=\"de\"/><Lang Code=\"EN\"/>",
       "Language 'EN' already exist in the translation project."},
  };
  for (const TLie& Lie : Lies) {
    const std::string Path = Folder / "bad.ctrprj";
    TestSupport::WriteWholeFile(Path, Edited(Bytes, Lie.Root, Lie.From, Lie.To));
    try {
      TTranslationProject Project(Path);
      ADD_FAILURE() << Lie.Name << ": opened";
    } catch (const Translation::EInvalidFile& Error) {
      if (!Lie.Message.empty()) {
        EXPECT_EQ(std::string(Error.what()), Lie.Message) << Lie.Name;
      }
    }
  }
}

// A block whose stream says that it holds no bytes (one code, length 0) is
// refused as an invalid file, as an empty text is, whichever block it is.
TEST(HostileFileTest, ABlockThatDecompressesToNothingIsRefused) {
  TestSupport::TScratchFolder Folder;
  const std::string Bytes = MakeProject(Folder);
  const std::string Nothing("\x01\x00"
                            "A\x01\x00\x00\x00"
                            "\x00\x00\x00\x00",
                            11);
  for (const char* Root : {"ProjectInfo", "Form", "TextList"}) {
    const std::string Path = Folder / "nothing.ctrprj";
    TestSupport::WriteWholeFile(Path, ReplaceBlock(Bytes, XmlBlocks(Bytes).at(Root), Nothing));
    EXPECT_THROW(TTranslationProject Project(Path), Translation::EInvalidFile) << Root;
  }
}

// Tables and lists whose numbers lie about the file: each is refused as an
// invalid file before anything is allocated by the number.
TEST(HostileFileTest, LyingTablesAndCountsAreRefused) {
  TestSupport::TScratchFolder Folder;
  const std::string Bytes = MakeProject(Folder);
  const std::size_t TablePosition = Load(Bytes, 103, 6);
  const std::size_t Entries = Load(Bytes, TablePosition, 4);
  const int FormList = static_cast<int>(Load(Bytes, 119, 4));
  struct TCase {
    const char* Name;
    std::string Contents;
  };
  std::vector<TCase> Cases;
  auto Lie = [&](const char* Name, auto Change) {
    std::string Copy = Bytes;
    Change(Copy);
    Cases.push_back({Name, Copy});
  };
  Lie("every block at the same bytes", [&](std::string& B) {
    for (std::size_t Index = 0; Index < Entries; ++Index) {
      Store(B, TablePosition + 4 + 15 * Index + 4, 256, 6);
      Store(B, TablePosition + 4 + 15 * Index + 10, 16, 4);
    }
  });
  Lie("table of 2^31 entries", [&](std::string& B) { Store(B, TablePosition, 0x80000000u, 4); });
  Lie("table of 2^32-1 entries", [&](std::string& B) { Store(B, TablePosition, 0xFFFFFFFFu, 4); });
  Lie("table position 2^48-1", [&](std::string& B) { Store(B, 103, 0xFFFFFFFFFFFFull, 6); });
  Lie("65535 forms in a list of one", [&](std::string& B) { Store(B, 117, 0xFFFF, 2); });
  Lie("65535 forms naming one block", [&](std::string& B) {
    const int Form = static_cast<int>(Load(BlockBytes(B, FormList), 0, 4));
    std::string List;
    for (int Index = 0; Index < 0xFFFF; ++Index)
      List += std::string(reinterpret_cast<const char*>(&Form), 4);
    B = ReplaceBlock(B, FormList, List);
    Store(B, 117, 0xFFFF, 2);
  });
  Lie("65535 forms naming no block", [&](std::string& B) {
    std::string List;
    for (int Index = 0; Index < 0xFFFF; ++Index) {
      const int Missing = 1000 + Index;
      List += std::string(reinterpret_cast<const char*>(&Missing), 4);
    }
    B = ReplaceBlock(B, FormList, List);
    Store(B, 117, 0xFFFF, 2);
  });
  for (const TCase& Case : Cases) {
    const std::string Path = Folder / "bad.ctrprj";
    TestSupport::WriteWholeFile(Path, Case.Contents);
    EXPECT_THROW(TTranslationProject Project(Path), Translation::EInvalidFile) << Case.Name;
  }
}

// Files no editor writes but whose content is sound: each opens, and stays
// usable through walks, edits in every language, a save and a second open.
TEST(HostileFileTest, OddButSoundFilesStayUsable) {
  TestSupport::TScratchFolder Folder;
  const std::string Bytes = MakeProject(Folder);
  const std::vector<TLie> Oddities = {
      {"texts link in a cycle", "TextList", "ID=\"Hello\"", "ID=\"Hello\" Link=\"13\"", ""},
      {"text list IDRef INT_MAX", "TextList", "IDRef=\"10\"", "IDRef=\"2147483647\"", ""},
      {"component IDRef INT_MAX", "Form", "IDRef=\"4\"", "IDRef=\"2147483647\"", ""},
      {"message IDRef INT_MAX", "MessageList", "IDRef=\"16\"", "IDRef=\"2147483647\"", ""},
      {"image rect reversed", "Form", "Left=\"1\"", "Left=\"100\"", ""},
      {"message ID with a blank", "MessageList", "ID=\"Second\"", "ID=\"a b\"", ""},
      {"value in a language of no project", "Form", "Lang=\"EN\"", "Lang=\"XQ\"", ""},
      {"value language in lower case", "Form", "Lang=\"EN\"", "Lang=\"en\"", ""},
      {"value given twice", "Form", "</Caption>", "</Caption><Caption Lang=\"EN\">again</Caption>",
       ""},
      {"default language in upper case", "ProjectInfo", "Default=\"en\"", "Default=\"EN\"", ""},
      {"unknown element in a text", "TextList", "<Txt", "<TextList IDRef=\"99\"/><Txt", ""},
  };
  for (const TLie& Oddity : Oddities) {
    const std::string Path = Folder / "odd.ctrprj";
    TestSupport::WriteWholeFile(Path, Edited(Bytes, Oddity.Root, Oddity.From, Oddity.To));
    try {
      {
        TTranslationProject Project(Path);
        ProjectTour::Walk(Project);
        Edit(Project);
        ProjectTour::Walk(Project);
        Project.Close();
      }
      TTranslationProject Again(Path);
      ProjectTour::Walk(Again);
      EXPECT_EQ(Again.LanguageCount(), 0) << Oddity.Name;
    } catch (const std::exception& Error) {
      ADD_FAILURE() << Oddity.Name << ": " << Error.what();
    }
  }
}

} // namespace
