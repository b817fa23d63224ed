// Form-description files read into their objects: the keep rule, the strings
// of the format decoded, the character sets of a file and the lines that
// start objects.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Include/Cpp/FileUtils/TextFileUtils.h"
#include "Include/Cpp/Translation/FormUtils.Reader.h"
#include "tests/support/ScratchFolder.h"

using Translation::FormUtils::TFormFileFault;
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

TFormObject Object(const std::string& Name, const std::string& Class,
                   const std::string& Caption = "", const std::string& Hint = "",
                   bool MultiLine = false, bool Action = false) {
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
    Fault = TFormFileFault::None;
    return Translation::FormUtils::ReadFormObjects(Reader, &Rejected, &Fault);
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
  TFormFileFault Fault = TFormFileFault::None;
};

TEST_F(FormReader, FormAndComponentsInFileOrder) {
  EXPECT_EQ(Read({"object Form1: TForm1", "  Left = 10", "  Caption = 'Main'",
                  "  object Button1: TButton", "    Caption = 'OK'", "  end", "end"}),
            (TFormObjects{Object("Form1", "TForm1", "Main"), Object("Button1", "TButton", "OK")}));
  EXPECT_TRUE(Rejected.empty());
}

TEST_F(FormReader, KeepRule) {
  // The form goes in with nothing; a later object needs a caption other than
  // its name, nothing or a menu separator, or a hint.
  EXPECT_EQ(
      Read({"object Form1: TForm1",
            "  object Panel1: TPanel",
            "  end",
            "  object Button1: TButton",
            "    Caption = 'Button1'",
            "  end",
            "  object Button2: TButton",
            "    Caption = 'Button2'",
            "    Hint = 'Press'",
            "  end",
            "  object N1: TMenuItem",
            "    Caption = '-'",
            "  end",
            "  object File1: TMenuItem",
            "    Caption = '&File'",
            "  end",
            "  object Edit1: TEdit",
            "    Caption = ''",
            "  end",
            "end"}),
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
      // The pairs at the ends of the surrogate ranges.
      {{"Caption = #55296#56320"}, "\xF0\x90\x80\x80", false},
      {{"Caption = #56319#56320"}, "\xF4\x8F\xB0\x80", false},
      {{"Caption = #56319#57343"}, "\xF4\x8F\xBF\xBF", false},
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
       "long item\n\nlast\ttab",
       true},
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
            "      FFD8FFE000104A46}", "    Hint = 'Logo'", "  end", "  object Glyph: TSpeedButton",
            "    Glyph.Data = {0000}", "    Caption = 'Go'", "  end", "end"});
  EXPECT_EQ(Objects,
            (TFormObjects{Object("Form1", "TForm1"), Object("Image1", "TImage", "", "Logo"),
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
  EXPECT_EQ(
      Read({"inherited Form2: TForm2", "  Caption = 'Derived'", "  inherited Button1: TButton [0]",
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
  EXPECT_EQ(
      Read({"object   Form1  :  TForm1  ", "  object Button1 :TButton", "    Caption = 'OK'",
            "  end", "  object 1Bad: TButton", "    Caption = 'Lost'", "  end", "  object TLabel",
            "    Caption = 'Unnamed'", "  end", "  object My-Name: TLabel", "    Hint = 'x'",
            "  end", "  object Label2: T Label", "    Hint = 'y'", "  end", "end"}),
      (TFormObjects{Object("Form1", "TForm1"), Object("Button1", "TButton", "OK")}));
  // An object without a name is the designer's own way to write it
  // ("object TLabel"): left out, but not listed.
  ASSERT_EQ(Rejected.size(), 3u);
  EXPECT_EQ(Rejected[0].LineNumber, 4);
  EXPECT_EQ(Rejected[0].Name, "1Bad");
  EXPECT_EQ(Rejected[1].Name, "My-Name");
  EXPECT_EQ(Rejected[2].Name, "Label2");
  // A form without a usable name gives nothing at all.
  EXPECT_TRUE(Read({"object Form 1: TForm1", "  object Button1: TButton", "    Caption = 'OK'",
                    "  end", "end"})
                  .empty());
  ASSERT_EQ(Rejected.size(), 1u);
  EXPECT_EQ(Rejected[0].LineNumber, 0);
  // Nor does a form without a name, and nothing is listed.
  EXPECT_TRUE(
      Read({"object TForm1", "  object Button1: TButton", "    Caption = 'OK'", "  end", "end"})
          .empty());
  EXPECT_TRUE(Rejected.empty());
}

TEST_F(FormReader, ObjectsWithoutNamesInNumbersAreNoFault) {
  std::vector<std::string> Lines = {"object Form1: TForm1", "  object Menu: TPopupMenu"};
  const std::vector<std::string> Item = {"    object TMenuItem", "      Caption = 'Item'",
                                         "    end"};
  for (int Index = 0; Index < 10000; ++Index)
    Lines.insert(Lines.end(), Item.begin(), Item.end());
  Lines.insert(Lines.end(), {"  end", "end"});
  EXPECT_EQ(Read(Lines), (TFormObjects{Object("Form1", "TForm1")}));
  EXPECT_TRUE(Rejected.empty());
  EXPECT_EQ(Fault, TFormFileFault::None);
}

TEST_F(FormReader, IdentifierRule) {
  for (const char* Name : {"Button1", "_x", "b", "\xC3\x89tiquette", "A_1"})
    EXPECT_TRUE(Translation::FormUtils::IsIdentifier(Name)) << Name;
  for (const char* Name : {"", "1a", "a b", "a:b", "a.b", "a-b"})
    EXPECT_FALSE(Translation::FormUtils::IsIdentifier(Name)) << Name;
}

TEST_F(FormReader, CharacterSetOfTheFile) {
  const std::vector<std::string> Lines = {"object Form1: TForm1",
                                          "  object Bouton\xC3\xA9: TButton",
                                          "    Caption = 'Gr\xC3\xB6\xC3\x9F"
                                          "e'",
                                          "  end", "end"};
  const TFormObjects Expected = {Object("Form1", "TForm1"), Object("Bouton\xC3\xA9", "TButton",
                                                                   "Gr\xC3\xB6\xC3\x9F"
                                                                   "e")};
  EXPECT_EQ(Read(Lines), Expected) << "valid UTF-8";
  EXPECT_EQ(Read(Lines, "\xEF\xBB\xBF"), Expected) << "byte order mark";
  // Windows-1252, with the bytes that differ from Latin-1.
  EXPECT_EQ(Read({"object Form1: TForm1", "  object Bouton\xE9: TButton",
                  "    Caption = 'Gr\xF6\xDF"
                  "e \x80\x93'",
                  "  end", "end"}),
            (TFormObjects{Object("Form1", "TForm1"), Object("Bouton\xC3\xA9", "TButton",
                                                            "Gr\xC3\xB6\xC3\x9F"
                                                            "e \xE2\x82\xAC\xE2\x80\x9C")}));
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

TEST_F(FormReader, FileCutOffAnywhereIsRefused) {
  // Nested objects, an inline frame, collections (one inside an item), a
  // binary block, a list and a string over several lines.
  const std::vector<std::string> Lines = {"object Form1: TForm1",
                                          "  Caption = 'Main'",
                                          "  object Bar: TStatusBar",
                                          "    Panels = <",
                                          "      item",
                                          "        Text = 'One'",
                                          "        Items = <",
                                          "          item",
                                          "            Caption = 'Inner'",
                                          "          end>",
                                          "      end",
                                          "      item",
                                          "        Text = 'Two'",
                                          "      end>",
                                          "    Columns = <>",
                                          "    Hint = 'Status'",
                                          "  end",
                                          "  inline Frame1: TFrame1",
                                          "    inherited Label1: TLabel",
                                          "      Caption = 'In frame'",
                                          "    end",
                                          "  end",
                                          "  object Image1: TImage",
                                          "    Picture.Data = {",
                                          "      0A544A504547496D616765",
                                          "      FFD8FFE000104A46}",
                                          "    Hint = 'Logo'",
                                          "  end",
                                          "  object Memo1: TMemo",
                                          "    Lines.Strings = (",
                                          "      'a'",
                                          "      'b')",
                                          "    Hint = ",
                                          "      'long ' +",
                                          "      'hint'",
                                          "  end",
                                          "end"};
  std::string Whole;
  for (const std::string& Line : Lines)
    Whole += Line + "\r\n";
  const TFormObjects Complete = ReadBytes(Whole);
  ASSERT_EQ(Complete.size(), 5u);
  EXPECT_EQ(Fault, TFormFileFault::None);
  // The file's end may lose its line end.
  for (const std::size_t Cut : {Whole.size() - 1, Whole.size() - 2}) {
    EXPECT_EQ(ReadBytes(Whole.substr(0, Cut)), Complete) << Cut;
    EXPECT_EQ(Fault, TFormFileFault::None) << Cut;
  }
  // A cut inside every line, and before and after its line end, up to the
  // middle of the last "end" leaves a block open.
  std::vector<std::size_t> Cuts;
  std::size_t Start = 0;
  for (const std::string& Line : Lines) {
    const std::size_t Middle = Start + Line.size() / 2;
    for (const std::size_t Cut :
         {Middle, Start + Line.size(), Start + Line.size() + 1, Start + Line.size() + 2})
      if (Cut > std::string("object F").size() && Cut <= Whole.size() - 4)
        Cuts.push_back(Cut);
    Start += Line.size() + 2;
  }
  ASSERT_EQ(Cuts.size(), 4 * Lines.size() - 3);
  for (const std::size_t Cut : Cuts) {
    EXPECT_TRUE(ReadBytes(Whole.substr(0, Cut)).empty()) << Cut;
    EXPECT_EQ(Fault, TFormFileFault::Truncated) << Whole.substr(0, Cut);
    EXPECT_TRUE(Rejected.empty()) << Cut;
  }
}

TEST_F(FormReader, LineEndsAndEncodingsRefusedWithTheirReason) {
  const std::string Form = "object Form1: TForm1\r\n  Caption = 'x'\r\nend\r\n";
  const auto UTF16 = [&](bool BigEndian, bool Mark) {
    std::string Result = Mark ? (BigEndian ? "\xFE\xFF" : "\xFF\xFE") : "";
    for (const char Character : Form)
      Result += BigEndian ? std::string{'\0', Character} : std::string{Character, '\0'};
    return Result;
  };
  struct TCase {
    const char* Name;
    std::string Bytes;
    TFormFileFault Fault;
  };
  const TCase Cases[] = {
      {"carriage returns alone", "object Form1: TForm1\r  Caption = 'x'\rend\r",
       TFormFileFault::CarriageReturns},
      {"some lines so", "object Form1: TForm1\r\n  Caption = 'x'\r  Hint = 'y'\r\nend\r\n",
       TFormFileFault::CarriageReturns},
      {"UTF-16 little-endian with its mark", UTF16(false, true), TFormFileFault::UTF16},
      {"UTF-16 big-endian with its mark", UTF16(true, true), TFormFileFault::UTF16},
      {"UTF-16 little-endian", UTF16(false, false), TFormFileFault::UTF16},
      {"UTF-16 big-endian", UTF16(true, false), TFormFileFault::UTF16},
  };
  for (const TCase& Case : Cases) {
    EXPECT_TRUE(ReadBytes(Case.Bytes).empty()) << Case.Name;
    EXPECT_EQ(Fault, Case.Fault) << Case.Name;
  }
  // A carriage return doubled before a line feed ends its line all the same.
  EXPECT_EQ(ReadBytes("object Form1: TForm1\r\r\n  Caption = 'x' \r\r\nend\r\r\n"),
            (TFormObjects{Object("Form1", "TForm1", "x")}));
  EXPECT_EQ(Fault, TFormFileFault::None);
}

TEST_F(FormReader, CodePageOfTheFormsFont) {
  const std::string Privet = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"; // in Cyrillic
  const std::string Euro = "\xE2\x82\xAC";
  struct TCase {
    const char* Name;
    std::string Charset; // the form's Font.Charset line, if any
    std::string Caption; // the component's caption line
    std::string Expected;
    std::string Prefix = "";
  };
  const TCase Cases[] = {
      {"raw 1251", "Font.Charset = RUSSIAN_CHARSET", "Caption = '\xCF\xF0\xE8\xE2\xE5\xF2'",
       Privet},
      {"codes 1251", "Font.Charset = RUSSIAN_CHARSET", "Caption = #207#240#232#226#229#242",
       Privet},
      {"number", "Font.Charset = 204", "Caption = #207'\xF0'#232#226#229#242", Privet},
      // A Unicode code point stays one, whatever the code page.
      {"above 255", "Font.Charset = RUSSIAN_CHARSET", "Caption = #1055'x'", "\xD0\x9Fx"},
      // A UTF-8 file keeps its raw text; its codes are bytes of the page.
      {"UTF-8 and codes", "Font.Charset = RUSSIAN_CHARSET", "Caption = '" + Privet + " '#207",
       Privet + " \xD0\x9F"},
      {"marked and codes", "Font.Charset = RUSSIAN_CHARSET", "Caption = #207", "\xD0\x9F",
       "\xEF\xBB\xBF"},
      {"Greek", "Font.Charset = GREEK_CHARSET", "Caption = '\xC1\xE2'", "\xCE\x91\xCE\xB2"},
      {"Central European", "Font.Charset = EASTEUROPE_CHARSET", "Caption = #138'\xE8'",
       "\xC5\xA0\xC4\x8D"},
      // Double-byte pages: raw, as codes, and with a trail byte in the ASCII
      // range written as a quoted character.
      {"GBK raw", "Font.Charset = GB2312_CHARSET", "Caption = '\xC4\xE3\xBA\xC3'",
       "\xE4\xBD\xA0\xE5\xA5\xBD"},
      {"GBK codes", "Font.Charset = GB2312_CHARSET", "Caption = #196#227' '#129'@'",
       "\xE4\xBD\xA0 \xE4\xB8\x82"},
      {"GBK cut", "Font.Charset = GB2312_CHARSET", "Caption = 'a'#196", "a\xEF\xBF\xBD"},
      {"Shift-JIS", "Font.Charset = SHIFTJIS_CHARSET", "Caption = #131'A'", "\xE3\x82\xA2"},
      // No code page named: Windows-1252, for raw bytes and codes alike.
      {"none", "", "Caption = '\x80 \xE9 '#128#233", Euro + " \xC3\xA9 " + Euro + "\xC3\xA9"},
      {"default", "Font.Charset = DEFAULT_CHARSET", "Caption = #128", Euro},
      {"unknown", "Font.Charset = 77777", "Caption = #128", Euro},
  };
  for (const TCase& Case : Cases) {
    std::vector<std::string> Lines = {"object Form1: TForm1"};
    if (!Case.Charset.empty())
      Lines.push_back("  " + Case.Charset);
    Lines.insert(Lines.end(), {"  object C1: TLabel", "    " + Case.Caption, "  end", "end"});
    const TFormObjects Objects = Read(Lines, Case.Prefix);
    ASSERT_EQ(Objects.size(), 2u) << Case.Name;
    EXPECT_EQ(Objects[1].MCaption, Case.Expected) << Case.Name;
  }
  // Names are decoded as well; the font of a component names no code page.
  EXPECT_EQ(
      Read({"object Form1: TForm1", "  Font.Charset = RUSSIAN_CHARSET",
            "  object \xCA\xED: TButton", "    Font.Charset = GREEK_CHARSET",
            "    Caption = '\xC1'", "  end", "end"}),
      (TFormObjects{Object("Form1", "TForm1"), Object("\xD0\x9A\xD0\xBD", "TButton", "\xD0\x91")}));
}

// A code above 255 anywhere in the file's values makes every code of the
// file a code point; raw bytes keep the code page of the form's font.
TEST_F(FormReader, ACodeAbove255MakesEveryCodeACodePoint) {
  const std::string Times = "\xC3\x97";        // U+00D7, #215 as a code point
  const std::string Katakana = "\xEF\xBE\x97"; // #215 as a Shift-JIS byte
  const std::string Degree = "25\xC2\xB0\x43"; // '25'#176'C' with code points
  const std::string Settings = "\xE8\xA8\xAD"; // U+8A2D, #35373
  struct TCase {
    const char* Name;
    std::vector<std::string> Form; // the form's lines after its object line
    std::string Caption;           // the component's caption line
    std::string Expected;
  };
  const std::string ShiftJIS = "Font.Charset = SHIFTJIS_CHARSET";
  const TCase Cases[] = {
      {"on the same line", {ShiftJIS}, "Caption = #35373#215", Settings + Times},
      {"in the form's caption", {ShiftJIS, "Caption = #35373"}, "Caption = #215", Times},
      {"in a property that is no text", {ShiftJIS, "Font.Name = #35373"}, "Caption = #215", Times},
      {"in a list",
       {ShiftJIS, "object L: TListBox", "Items.Strings = (", "'a'", "#35373)", "end"},
       "Caption = #215",
       Times},
      {"as hexadecimal", {ShiftJIS, "Caption = #$8A2D"}, "Caption = #$D7", Times},
      {"under GB2312",
       {"Font.Charset = GB2312_CHARSET", "Caption = #35373"},
       "Caption = '25'#176'C'",
       Degree},
      // Not a code: inside quotes, where "#" is a character of the text.
      {"quoted", {ShiftJIS, "Caption = '#35373'"}, "Caption = #215", Katakana},
      {"quoted after a doubled quote",
       {ShiftJIS, "Caption = 'a''#35373'"},
       "Caption = #215",
       Katakana},
      {"none above 255", {ShiftJIS, "Caption = #255"}, "Caption = #215", Katakana},
      // Raw bytes of the code page stay bytes of it.
      {"raw bytes beside",
       {ShiftJIS, "Caption = #35373"},
       "Caption = '\xD7'#215",
       Katakana + Times},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    std::vector<std::string> Lines = {"object Form1: TForm1"};
    for (const std::string& Line : Case.Form)
      Lines.push_back("  " + Line);
    Lines.insert(Lines.end(), {"  object C1: TLabel", "    " + Case.Caption, "  end", "end"});
    const TFormObjects Objects = Read(Lines);
    ASSERT_FALSE(Objects.empty());
    EXPECT_EQ(Objects.back().MName, "C1");
    EXPECT_EQ(Objects.back().MCaption, Case.Expected);
  }
}

} // namespace
