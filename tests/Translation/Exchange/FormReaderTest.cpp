// Form-description files read into their objects: the keep rule, the strings
// of the format decoded, the character sets of a file and the lines that
// start objects.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Include/Cpp/FileUtils/TextFileUtils.h"
#include "Include/Cpp/Translation/FormUtils.Reader.h"
#include "tests/support/ScratchFolder.h"

using Translation::FormUtils::TFormObject;
using Translation::FormUtils::TFormObjects;
using Translation::FormUtils::TRejectedObjects;

namespace Translation::FormUtils {
bool operator==(const TFormObject& A, const TFormObject& B) {
  return A.MName == B.MName && A.MClassName == B.MClassName && A.MCaption == B.MCaption &&
         A.MHint == B.MHint && A.MMultiLineCaption == B.MMultiLineCaption &&
         A.MHasAction == B.MHasAction && A.MEnabled == B.MEnabled;
}
void PrintTo(const TFormObject& O, std::ostream* Stream) {
  *Stream << "{" << O.MName << ": " << O.MClassName << " caption '" << O.MCaption << "' hint '"
          << O.MHint << "'" << (O.MMultiLineCaption ? " multi-line" : "")
          << (O.MHasAction ? " action" : "") << (O.MEnabled ? "" : " disabled") << "}";
}
} // namespace Translation::FormUtils

namespace {

TFormObject Object(const std::string& Name, const std::string& Class, const std::string& Caption = "",
                   const std::string& Hint = "", bool MultiLine = false, bool Action = false) {
  TFormObject Result;
  Result.MName = Name;
  Result.MClassName = Class;
  Result.MCaption = Caption;
  Result.MHint = Hint;
  Result.MMultiLineCaption = MultiLine;
  Result.MHasAction = Action;
  return Result;
}

class FormReader : public ::testing::Test {
protected:
  // The objects of a file of Lines, each ended by CR LF as the designer
  // writes them; Prefix goes before the first line.
  TFormObjects Read(const std::vector<std::string>& Lines, const std::string& Prefix = "") {
    std::string Text = Prefix;
    for (const std::string& Line : Lines)
      Text += Line + "\r\n";
    return ReadBytes(Text);
  }
  TFormObjects ReadBytes(const std::string& Bytes) {
    TestSupport::WriteWholeFile(Folder / "form.dfm", Bytes);
    TextFileUtils::TFileLineReader Reader(Folder / "form.dfm",
                                          Memory::TShared<Progress::TProgress>());
    Rejected.clear();
    return Translation::FormUtils::ReadFormObjects(Reader, &Rejected);
  }
  // The one component of a form whose component is declared with Lines.
  TFormObject Component(const std::vector<std::string>& Lines) {
    std::vector<std::string> File = {"object Form1: TForm1", "  object C1: TLabel"};
    for (const std::string& Line : Lines)
      File.push_back("    " + Line);
    File.push_back("  end");
    File.push_back("end");
    const TFormObjects Objects = Read(File);
    EXPECT_EQ(Objects.size(), 2u);
    return Objects.size() == 2 ? Objects[1] : TFormObject();
  }

  TestSupport::TScratchFolder Folder;
  TRejectedObjects Rejected;
};

TEST_F(FormReader, FormAndComponentsInFileOrder) {
  EXPECT_EQ(Read({"object Form1: TForm1", "  Left = 10", "  Caption = 'Main'", "  object Button1: TButton",
                  "    Caption = 'OK'", "  end", "end"}),
            (TFormObjects{Object("Form1", "TForm1", "Main"), Object("Button1", "TButton", "OK")}));
  EXPECT_TRUE(Rejected.empty());
}

TEST_F(FormReader, KeepRule) {
  // The form goes in with nothing; a later object needs a caption other than
  // its name, nothing or a menu separator, or a hint.
  EXPECT_EQ(Read({"object Form1: TForm1", "  object Panel1: TPanel", "  end",
                  "  object Button1: TButton", "    Caption = 'Button1'", "  end",
                  "  object Button2: TButton", "    Caption = 'Button2'", "    Hint = 'Press'", "  end",
                  "  object N1: TMenuItem", "    Caption = '-'", "  end",
                  "  object File1: TMenuItem", "    Caption = '&File'", "  end",
                  "  object Edit1: TEdit", "    Caption = ''", "  end", "end"}),
            (TFormObjects{Object("Form1", "TForm1"), Object("Button2", "TButton", "Button2", "Press"),
                          Object("File1", "TMenuItem", "&File")}));
}

TEST_F(FormReader, StringsAreDecoded) {
  struct TCase {
    std::vector<std::string> Lines;
    std::string Caption;
    bool MultiLine;
  };
  const TCase Cases[] = {
      {{"Caption = 'It''s'"}, "It's", false},
      {{"Caption = ''''"}, "'", false},
      {{"Caption = 'A'#13#10'B'"}, "A\r\nB", true},
      {{"Caption = #1058#1077#1082#1089#1090"}, "\xD0\xA2\xD0\xB5\xD0\xBA\xD1\x81\xD1\x82", false},
      {{"Caption = #$41'b'#$E9"}, "Ab\xC3\xA9", false},
      // A character beyond the first plane as the two codes of a surrogate pair.
      {{"Caption = 'x'#55357#56832"}, "x\xF0\x9F\x98\x80", false},
      {{"Caption = #55357'x'"}, "\xEF\xBF\xBDx", false},
      {{"Caption = #99999999999999999999'x'"}, "\xEF\xBF\xBDx", false},
      {{"Caption = 'a'#0'b'"}, "ab", false},
      {{"Caption = 'abc' +", "  'def'"}, "abcdef", false},
      {{"Caption = 'abc' +", "", "  ", "  'def' +", "  #33"}, "abcdef!", false},
      // A long string moved by the designer to the lines after its "=".
      {{"Caption = ", "  'moved ' +", "  'here'"}, "moved here", false},
      {{"Caption = ' '"}, "", false},
      {{"Caption = ' abc '"}, " abc ", false},
      {{"Caption = 'open"}, "open", false},
      {{"Caption = #'x'"}, "", false},
      {{"Caption = SomeConstant"}, "", false},
      {{"Items.Strings = (", "  'One'", "  'Two')"}, "One\nTwo", true},
      {{"Lines.Strings = (", "  'long ' +", "  'item'", "", "  ''", "  'last'#9'tab')"},
       "long item\n\nlast\ttab", true},
      {{"Items.Strings = (", "  'Only')"}, "Only", false},
      // A "#" without its number ends the value.
      {{"Items.Strings = (", "  'a'", "  #  'b')"}, "a", false},
      {{"Title = 'Open file'"}, "Open file", false},
  };
  for (const TCase& Case : Cases) {
    // The hint keeps the object when its caption reads as empty.
    std::vector<std::string> Lines = {"Hint = 'keep'"};
    Lines.insert(Lines.end(), Case.Lines.begin(), Case.Lines.end());
    const TFormObject Result = Component(Lines);
    EXPECT_EQ(Result.MCaption, Case.Caption) << Case.Lines[0];
    EXPECT_EQ(Result.MMultiLineCaption, Case.MultiLine) << Case.Lines[0];
  }
}

TEST_F(FormReader, HintsAndActions) {
  EXPECT_EQ(Component({"Hint =", "  'first part ' +", "  'second'#13#10'part'", "Caption = 'C'"}),
            Object("C1", "TLabel", "C", "first part second\r\npart"));
  EXPECT_EQ(Component({"Action = OpenAction", "Caption = 'Open'", "HintColor = clRed"}),
            Object("C1", "TLabel", "Open", "", false, true));
}

TEST_F(FormReader, ComboBoxListsAreNoCaptions) {
  const TFormObjects Objects =
      Read({"object Form1: TForm1", "  object Combo: TComboBox", "    Items.Strings = (",
            "      'a'", "      'b')", "    Hint = 'Pick one'", "  end", "end"});
  ASSERT_EQ(Objects.size(), 2u);
  EXPECT_EQ(Objects[1], Object("Combo", "TComboBox", "", "Pick one"));
}

TEST_F(FormReader, LaterCaptionWinsAndMultiLineStays) {
  EXPECT_EQ(Component({"Lines.Strings = (", "  'a'", "  'b')", "Caption = 'single'"}),
            Object("C1", "TLabel", "single", "", true));
}

TEST_F(FormReader, CollectionItemsHaveNoObjectsOfTheirOwn) {
  // Nesting is not followed: the caption of the last column is the list's.
  const TFormObjects Objects =
      Read({"object Form1: TForm1", "  object List: TListView", "    Columns = <", "      item",
            "        Caption = 'Name'", "        Width = 80", "      end", "      item",
            "        Caption = 'Size'", "      end>", "  end", "end"});
  ASSERT_EQ(Objects.size(), 2u);
  EXPECT_EQ(Objects[1], Object("List", "TListView", "Size"));
}

TEST_F(FormReader, BinaryDataIsPassedOver) {
  const TFormObjects Objects =
      Read({"object Form1: TForm1", "  object Image1: TImage", "    Picture.Data = {",
            "      0A544A504547496D616765", "      Caption = 'not a property'",
            "      FFD8FFE000104A46}", "    Hint = 'Logo'", "  end",
            "  object Glyph: TSpeedButton", "    Glyph.Data = {0000}", "    Caption = 'Go'", "  end", "end"});
  EXPECT_EQ(Objects, (TFormObjects{Object("Form1", "TForm1"), Object("Image1", "TImage", "", "Logo"),
                                   Object("Glyph", "TSpeedButton", "Go")}));
}

TEST_F(FormReader, ValueLinesAreNoObjectLines) {
  const TFormObjects Objects =
      Read({"object Form1: TForm1", "  object Memo1: TMemo", "    Lines.Strings = (",
            "      'object Fake: TButton'", "      'inherited Fake2: TButton')",
            "    SQL.Text =", "      'object Fake3: TButton'", "  end", "end"});
  ASSERT_EQ(Objects.size(), 2u);
  EXPECT_EQ(Objects[1].MCaption, "object Fake: TButton\ninherited Fake2: TButton");
}

TEST_F(FormReader, InheritedFormsAndFrames) {
  // An inherited form starts with its own line; an object that it moved
  // carries its new position behind the class.
  EXPECT_EQ(Read({"inherited Form2: TForm2", "  Caption = 'Derived'", "  inherited Button1: TButton [0]",
                  "    Caption = 'Changed'", "  end", "  object Extra: TLabel", "    Caption = 'New'",
                  "  end", "end"}),
            (TFormObjects{Object("Form2", "TForm2", "Derived"), Object("Button1", "TButton", "Changed"),
                          Object("Extra", "TLabel", "New")}));
  // The properties of a frame itself are lost, the objects inside it are kept.
  EXPECT_EQ(Read({"object Form1: TForm1", "  inline Frame1: TFrame1", "    Hint = 'lost'",
                  "    inherited Label1: TLabel", "      Caption = 'In frame'", "    end", "  end",
                  "end"}),
            (TFormObjects{Object("Form1", "TForm1"), Object("Label1", "TLabel", "In frame")}));
}

TEST_F(FormReader, NamesAreTrimmedAndMustBeIdentifiers) {
  EXPECT_EQ(Read({"object   Form1  :  TForm1  ", "  object Button1 :TButton", "    Caption = 'OK'", "  end",
                  "  object 1Bad: TButton", "    Caption = 'Lost'", "  end", "  object TLabel",
                  "    Caption = 'Unnamed'", "  end", "  object My-Name: TLabel", "    Hint = 'x'", "  end",
                  "  object Label2: T Label", "    Hint = 'y'", "  end", "end"}),
            (TFormObjects{Object("Form1", "TForm1"), Object("Button1", "TButton", "OK")}));
  ASSERT_EQ(Rejected.size(), 4u);
  EXPECT_EQ(Rejected[0].LineNumber, 4);
  EXPECT_EQ(Rejected[0].Name, "1Bad");
  EXPECT_EQ(Rejected[1].Name, "");
  EXPECT_EQ(Rejected[2].Name, "My-Name");
  EXPECT_EQ(Rejected[3].Name, "Label2");
  // A form without a usable name gives nothing at all.
  EXPECT_TRUE(Read({"object Form 1: TForm1", "  object Button1: TButton", "    Caption = 'OK'",
                    "  end", "end"})
                  .empty());
  ASSERT_EQ(Rejected.size(), 1u);
  EXPECT_EQ(Rejected[0].LineNumber, 0);
}

TEST_F(FormReader, IdentifierRule) {
  for (const char* Name : {"Button1", "_x", "b", "\xC3\x89tiquette", "A_1"})
    EXPECT_TRUE(Translation::FormUtils::IsIdentifier(Name)) << Name;
  for (const char* Name : {"", "1a", "a b", "a:b", "a.b", "a-b"})
    EXPECT_FALSE(Translation::FormUtils::IsIdentifier(Name)) << Name;
}

TEST_F(FormReader, CharacterSetOfTheFile) {
  const std::vector<std::string> Lines = {"object Form1: TForm1", "  object Bouton\xC3\xA9: TButton",
                                          "    Caption = 'Gr\xC3\xB6\xC3\x9F" "e'", "  end", "end"};
  const TFormObjects Expected = {Object("Form1", "TForm1"),
                                 Object("Bouton\xC3\xA9", "TButton", "Gr\xC3\xB6\xC3\x9F" "e")};
  EXPECT_EQ(Read(Lines), Expected) << "valid UTF-8";
  EXPECT_EQ(Read(Lines, "\xEF\xBB\xBF"), Expected) << "byte order mark";
  // Windows-1252, with the bytes that differ from Latin-1.
  EXPECT_EQ(Read({"object Form1: TForm1", "  object Bouton\xE9: TButton", "    Caption = 'Gr\xF6\xDF" "e \x80\x93'",
                  "  end", "end"}),
            (TFormObjects{Object("Form1", "TForm1"),
                          Object("Bouton\xC3\xA9", "TButton",
                                 "Gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC\xE2\x80\x9C")}));
  // A file marked as UTF-8 keeps its word: a broken sequence is replaced.
  EXPECT_EQ(Read({"object Form1: TForm1", "  Caption = 'a\xE9z'", "end"}, "\xEF\xBB\xBF"),
            (TFormObjects{Object("Form1", "TForm1", "a\xEF\xBF\xBDz")}));
}

TEST_F(FormReader, FilesWithoutObjects) {
  EXPECT_TRUE(ReadBytes("").empty());
  EXPECT_TRUE(Read({"Caption = 'x'", "Hint = 'y'"}).empty());
  // Zero bytes are no part of any text.
  EXPECT_EQ(ReadBytes(std::string("object Form1: TForm1\r\n  Caption = 'a\0b'\r\nend", 44)),
            (TFormObjects{Object("Form1", "TForm1", "ab")}));
  // A form stored in binary.
  EXPECT_TRUE(ReadBytes(std::string("\xFF\x0A\x00TFORM1\x00\x30\x10", 12)).empty());
  // Properties before the first object belong to no object.
  EXPECT_EQ(Read({"Caption = 'stray'", "object Form1: TForm1", "end"}),
            (TFormObjects{Object("Form1", "TForm1")}));
}

} // namespace
