/*
 * Parses strings, streams and files into documents with TParser and checks what the tree holds,
 * how the writer gives it back through OneLine, and what code, text, line and column a failure
 * reports. ParseText and Reparsed make a fresh parser for each call, because one parser reads one
 * document and refuses any second one. The policies given to the constructor decide how white
 * space is kept and which document type declarations are refused. Each file test gets its own
 * scratch folder from the fixture.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <expat.h>

#include "Include/Cpp/FileUtils/File.h"
#include "Include/Cpp/Xml/XMLParser.h"
#include "XmlTestSupport.h"
#include "tests/support/ScratchFolder.h"

using namespace XML;
using XmlTest::OneLine;

namespace {

// The declaration the writer puts before a whole document; a parsed one without an encoding is
// written back as this one.
const std::string Declaration = "<?xml version='1.0' encoding='UTF-8'?>";

// The parser dies on return while the document lives on; the result is null when the parse fails.
std::unique_ptr<TDocument> ParseText(const std::string& Text) {
  TParser Parser;
  return std::unique_ptr<TDocument>(Parser.ParseString(Text));
}

// The root element of Text, written in the compact form without line breaks.
std::string Reparsed(const std::string& Text) {
  // A failed parse yields a text of its own, so a comparison fails instead of dereferencing null.
  auto Document = ParseText(Text);
  if (!Document)
    return "(parse failed)";
  return OneLine(*Document->GetRootElement());
}

// A folder of its own for the files a test writes.
class XmlParserFiles : public ::testing::Test {
protected:
  // Writes Content under the test's folder and returns the full path, ready for ParseFile.
  std::string Create(const std::string& Name, const std::string& Content) {
    const std::string Path = MFolder / Name;
    TestSupport::WriteWholeFile(Path, Content);
    return Path;
  }
  // A new folder for each test, since gtest makes a fresh fixture object per test.
  TestSupport::TScratchFolder MFolder;
};

} // namespace

TEST(XmlParser, ContentsInDocumentOrder) {
  auto Document = ParseText("<a k='1' j=\"2\">x<![CDATA[ y ]]>z<!--c--><?p d?><b/>w</a>");
  ASSERT_TRUE(Document);
  TElement* Root = Document->GetRootElement();
  EXPECT_EQ(Root->GetName(), "a");
  ASSERT_EQ(Root->GetAttributeCount(), 2);
  EXPECT_EQ(Root->GetAttribute(0)->GetName(), "k");
  EXPECT_EQ(Root->GetAttribute(1)->GetValue(), "2");
  // The text joins character data and CDATA in order and skips the comment, the instruction and
  // the child; the CDATA keeps its spaces.
  EXPECT_EQ(Root->GetText(), "x y zw");
  EXPECT_EQ(Root->GetElement(0)->GetParent(), Root);
  EXPECT_EQ(Root->GetParent(), nullptr);
  EXPECT_EQ(OneLine(*Root), "<a k=\"1\" j=\"2\">x<![CDATA[ y ]]>z<!--c--><?p d?><b/>w</a>");
}

TEST(XmlParser, CharacterDataIsCollapsedAndCdataKeptWithCrLfLineEnds) {
  auto Document = ParseText("<a>\n  one\t two \n<![CDATA[l1\nl2\r\nl3]]><![CDATA[]]></a>");
  ASSERT_TRUE(Document);
  // Traced: "\n  one\t two \n" trims its ends and shrinks the inner run to one space, giving "one
  // two"; the CDATA's line ends become CRLF and the empty section adds nothing.
  EXPECT_EQ(Document->GetRootElement()->GetText(), "one twol1\r\nl2\r\nl3");
  EXPECT_EQ(Reparsed("<a><![CDATA[]]></a>"), "<a/>");
  EXPECT_EQ(Reparsed("<a>\n  <b/>\n  <c/>\n</a>"), "<a><b/><c/></a>");
  // White space that stands only between elements leaves no text at all.
  EXPECT_EQ(ParseText("<a> <b/> </a>")->GetRootElement()->GetText(), "");
  EXPECT_EQ(Reparsed("<a>&lt;&#65;&#x42;&amp;</a>"), "<a>&lt;AB&amp;</a>");
}

TEST(XmlParser, WhiteSpaceKeptAsThePolicySays) {
  const struct {
    std::string Xml;
    std::string Text;
    // Kept text is written back as CDATA with plain line feeds, while GetText gives CRLF.
    std::string Written; // the root written again, with the writer's line ends
  } Cases[] = {
      {"<a>\n  one\t two \n</a>", "\r\n  one\t two \r\n", "<a><![CDATA[\n  one\t two \n]]></a>"},
      {"<a>one two</a>", "one two", "<a>one two</a>"},
      {"<a>x\r\ny\rz</a>", "x\r\ny\r\nz", "<a><![CDATA[x\ny\nz]]></a>"},
      // References stay what they stand for; a carriage return as well.
      {"<a> &lt;&#65;&#13;&#10;&#13;B </a>", " <A\r\n\r\nB ", "<a><![CDATA[ <A\n\nB ]]></a>"},
      {"<a> x <![CDATA[ y\n]]> z </a>", " x  y\r\n z ",
       "<a><![CDATA[ x ]]><![CDATA[ y\n]]><![CDATA[ z ]]></a>"},
      {"<a> <!--c--> </a>", "  ", "<a><![CDATA[ ]]><!--c--><![CDATA[ ]]></a>"},
  };
  // A parser per case, as each reads only one document.
  for (const auto& Case : Cases) {
    TParser Parser(TDoctypePolicy::RefuseAny, TWhiteSpacePolicy::Keep);
    const std::unique_ptr<TDocument> Document(Parser.ParseString(Case.Xml));
    ASSERT_TRUE(Document) << Case.Xml;
    EXPECT_EQ(Document->GetRootElement()->GetText(), Case.Text) << Case.Xml;
    EXPECT_EQ(OneLine(*Document->GetRootElement()), Case.Written) << Case.Xml;
  }
  // The white space between elements is kept too.
  TParser Parser(TDoctypePolicy::RefuseAny, TWhiteSpacePolicy::Keep);
  const std::unique_ptr<TDocument> Document(Parser.ParseString("<r>\n  <a> x </a>\n</r>"));
  ASSERT_TRUE(Document);
  // The root's text holds the white space around the child but not the child's own " x ".
  EXPECT_EQ(Document->GetRootElement()->GetText(), "\r\n  \r\n");
  EXPECT_EQ(Document->GetRootElement()->GetElement(0)->GetText(), " x ");
}

TEST(XmlParser, CommentsAndInstructionsOutsideTheRoot) {
  auto Document =
      ParseText("<?xml version=\"1.0\"?>\n<!--c1-->\n<?p d?>\n<a>t<!--in-->u</a>\n<!--c2-->");
  ASSERT_TRUE(Document);
  // The whole document is written with the writer's declaration, the line breaks between top-level
  // items dropped and one line break at the end.
  EXPECT_EQ(OneLine(*Document), Declaration + "<!--c1--><?p d?><a>t<!--in-->u</a><!--c2-->\n");
  // Sequence 0 holds what stands before the root and sequence 2 what follows it; sequence 1 is
  // empty in this document.
  std::ostringstream Sequence0, Sequence1, Sequence2;
  Document->GetMiscSequence(0)->Write(Sequence0, "", true, false);
  Document->GetMiscSequence(1)->Write(Sequence1, "", true, false);
  Document->GetMiscSequence(2)->Write(Sequence2, "", true, false);
  EXPECT_EQ(Sequence0.str(), "<!--c1--><?p d?>");
  EXPECT_EQ(Sequence1.str(), "");
  EXPECT_EQ(Sequence2.str(), "<!--c2-->");
}

TEST(XmlParser, NamesOfAnyCharactersThatExpatAccepts) {
  EXPECT_EQ(Reparsed("<\xC3\xA4 \xC3\xB6:x='\xE2\x82\xAC'/>"),
            "<\xC3\xA4 \xC3\xB6:x=\"\xE2\x82\xAC\"/>");
}

TEST(XmlParser, DeclaredEncodingsAreReadAsUtf8) {
  EXPECT_EQ(Reparsed("<?xml version='1.0' encoding='ISO-8859-1'?><a v='\xE9'>\xE9</a>"),
            "<a v=\"\xC3\xA9\">\xC3\xA9</a>");
  // A UTF-16 little-endian text with its byte order mark; the length is given because of the
  // embedded zero bytes.
  const std::string Utf16 = std::string("\xFF\xFE<\0a\0/\0>\0", 10);
  EXPECT_EQ(Reparsed(Utf16), "<a/>");
}

TEST(XmlParser, NameThatCouldNotBeWrittenBackMakesTheDocumentMalformed) {
  // Expat takes U+00BA in names of a Latin-1 document but not of the UTF-8
  // one that the writer gives.
  TParser Parser;
  // Expat takes the name and the parser then stops it, so the code is ABORTED with the parser's
  // own message, not an expat token error.
  EXPECT_EQ(Parser.ParseString("<?xml version='1.0' encoding='ISO-8859-1'?><a\xBA/>"), nullptr);
  EXPECT_EQ(Parser.GetErrorPosition().Code, XML_ERROR_ABORTED);
  EXPECT_EQ(Parser.GetErrorString(), "The name contains illegal characters");
  // The same character in UTF-8 is refused by expat itself.
  EXPECT_EQ(Reparsed("<a\xC2\xBA/>"), "(parse failed)");
}

TEST(XmlParser, FailuresGiveExpatsCodeTextAndPosition) {
  struct TCase {
    std::string Text;
    int Code;
    std::string Message;
    int Line;
    int Column;
  };
  // Columns count from 0. In "<a></b>" column 5 is the name of the end tag; for KOI8-R the 30
  // characters of "<?xml version='1.0' encoding='" put the error at the start of the encoding
  // name.
  const TCase Cases[] = {
      {"", XML_ERROR_NO_ELEMENTS, "no element found", 1, 0},
      {"<a>\n  <b></b>\n", XML_ERROR_NO_ELEMENTS, "no element found", 3, 0},
      {"<a></b>", XML_ERROR_TAG_MISMATCH, "mismatched tag", 1, 5},
      {"<a/><b/>", XML_ERROR_JUNK_AFTER_DOC_ELEMENT, "junk after document element", 1, 4},
      {"<a>\x01</a>", XML_ERROR_INVALID_TOKEN, "not well-formed (invalid token)", 1, 3},
      {"<?xml version='1.0' encoding='KOI8-R'?><a/>", XML_ERROR_UNKNOWN_ENCODING,
       "unknown encoding", 1, 30},
  };
  for (const TCase& Case : Cases) {
    TParser Parser;
    EXPECT_EQ(Parser.ParseString(Case.Text), nullptr) << Case.Text;
    const TParseError Error = Parser.GetErrorPosition();
    EXPECT_EQ(Error.Code, Case.Code) << Case.Text;
    EXPECT_EQ(Parser.GetErrorString(), Case.Message) << Case.Text;
    EXPECT_EQ(Error.Line, Case.Line) << Case.Text;
    EXPECT_EQ(Error.Column, Case.Column) << Case.Text;
  }
}

TEST(XmlParser, NoErrorBeforeAndAfterASuccessfulParse) {
  TParser Parser;
  EXPECT_EQ(Parser.GetErrorString(), "");
  EXPECT_EQ(Parser.GetErrorPosition().Code, 0);
  EXPECT_EQ(Parser.GetErrorPosition().Line, 1);
  EXPECT_EQ(Parser.GetErrorPosition().Column, 1);
  std::unique_ptr<TDocument> Document(Parser.ParseString("<a/>"));
  ASSERT_TRUE(Document);
  EXPECT_EQ(Parser.GetErrorString(), "");
  // One parser reads one document.
  EXPECT_EQ(Parser.ParseString("<a/>"), nullptr);
  EXPECT_NE(Parser.GetErrorPosition().Code, 0);
}

TEST(XmlParser, StreamsOfEverySizeAroundThePieceSizes) {
  // The stream is read in pieces of 64 KiB, twice as large each time while a
  // value stays unfinished; values of every kind end on and around the edges.
  const std::string Digits = "0123456789";
  // The digits repeated and cut to exactly Size bytes.
  const auto Value = [&](std::size_t Size) {
    std::string Text;
    while (Text.size() < Size)
      Text += Digits;
    Text.resize(Size);
    return Text;
  };
  struct TKind {
    std::string Before;
    std::string After;
  };
  const TKind Kinds[] = {{"<a>", "</a>"},
                         {"<a><!--", "--></a>"},
                         {"<a v='", "'/>"},
                         {"<a><![CDATA[", "]]></a>"},
                         {"<a><?p ", "?></a>"}};
  for (const TKind& Kind : Kinds) {
    for (const std::size_t Size :
         {4095u, 65535u, 65536u, 65537u, 196607u, 196608u, 196609u, 458752u, 458753u}) {
      // The wrapper is subtracted so that the whole text is Size bytes; 65536 is one piece, 196608
      // is 64 + 128 KiB and 458752 is 64 + 128 + 256 KiB.
      const std::size_t ValueSize = Size - Kind.Before.size() - Kind.After.size();
      const std::string Text = Kind.Before + Value(ValueSize) + Kind.After;
      std::istringstream Stream(Text);
      TParser Parser;
      std::unique_ptr<TDocument> Document(Parser.Parse(Stream));
      ASSERT_TRUE(Document) << Kind.Before << Size << ": " << Parser.GetErrorString();
      // The stream must give the same root as the same text read as a string.
      EXPECT_EQ(OneLine(*Document->GetRootElement()), OneLine(*ParseText(Text)->GetRootElement()))
          << Kind.Before << Size;
    }
  }
  std::istringstream Empty("");
  TParser Parser;
  // An empty stream fails as an empty string does.
  EXPECT_EQ(Parser.Parse(Empty), nullptr);
  EXPECT_EQ(Parser.GetErrorString(), "no element found");
}

TEST(XmlParser, StreamAndStringGiveTheSameErrorBeyondTheFirstPieces) {
  // 300000 bytes reach past the first two pieces (196608 bytes), so each error below lies in a
  // later piece.
  const std::string Long(300000, 'x');
  const std::string Cases[] = {
      "<a>\n" + Long + "\n<b></c></a>",
      "<a v='" + Long + "<'/>",
      "<a><!--" + Long + "-- -->",
      "<a>" + Long,
  };
  for (const std::string& Text : Cases) {
    TParser FromString;
    EXPECT_EQ(FromString.ParseString(Text), nullptr);
    std::istringstream Stream(Text);
    TParser FromStream;
    EXPECT_EQ(FromStream.Parse(Stream), nullptr);
    EXPECT_EQ(FromStream.GetErrorPosition().Code, FromString.GetErrorPosition().Code);
    EXPECT_EQ(FromStream.GetErrorPosition().Line, FromString.GetErrorPosition().Line);
    EXPECT_EQ(FromStream.GetErrorPosition().Column, FromString.GetErrorPosition().Column);
    EXPECT_EQ(FromStream.GetErrorString(), FromString.GetErrorString());
  }
}

TEST(XmlParser, AStreamAfterTheDocumentIsRead) {
  // One parser reads one document: a second stream is refused, as a second
  // string is.
  TParser Parser;
  std::istringstream First("<a/>");
  std::unique_ptr<TDocument> Document(Parser.Parse(First));
  ASSERT_TRUE(Document);
  std::istringstream Second("<b/>");
  EXPECT_EQ(Parser.Parse(Second), nullptr);
  // The second stream fails with expat's code for a parser that has finished.
  EXPECT_EQ(Parser.GetErrorPosition().Code, XML_ERROR_FINISHED);
}

TEST(XmlParser, DocumentTypeDeclarationsAsThePolicySays) {
  // Refusal texts; empty: the document parses and its root's text is Text.
  struct TCase {
    std::string Document;
    std::string Default;
    std::string RefuseAny;
    std::string Text;
  };
  // The Default column is for RefuseInternalSubset, the RefuseAny column for RefuseAny; an empty
  // refusal means the parse must succeed.
  const std::string AnyRefused = "document type declaration not accepted";
  const std::string SubsetRefused =
      "document type declaration with an internal subset not accepted";
  const TCase Cases[] = {
      {"<!DOCTYPE a><a>t</a>", "", AnyRefused, "t"},
      {"<!DOCTYPE a PUBLIC '-//x//y' 'a.dtd'><a v='1'>t</a>", "", AnyRefused, "t"},
      // The external subset is never read: a reference to an entity it
      // might declare would vanish from the text.
      {"<!DOCTYPE a SYSTEM 'file:///etc/passwd'><a>[&ext;]</a>",
       "reference to the undeclared entity \"ext\"", AnyRefused, ""},
      {"<!DOCTYPE a [<!ENTITY e 'x'>]><a>&e;</a>", SubsetRefused, AnyRefused, ""},
      {"<a>&amp;&lt;&#65;</a>", "", "", "&<A"},
  };
  for (const TCase& Case : Cases) {
    for (const TDoctypePolicy Policy :
         {TDoctypePolicy::RefuseInternalSubset, TDoctypePolicy::RefuseAny}) {
      const std::string& Refusal =
          Policy == TDoctypePolicy::RefuseAny ? Case.RefuseAny : Case.Default;
      for (const bool FromStream : {false, true}) {
        TParser Parser(Policy);
        std::istringstream Stream(Case.Document);
        // Each case runs through both ParseString and Parse, which must agree.
        std::unique_ptr<TDocument> Document(FromStream ? Parser.Parse(Stream)
                                                       : Parser.ParseString(Case.Document));
        const std::string Where = Case.Document + (FromStream ? " (stream)" : "");
        if (Refusal.empty()) {
          ASSERT_TRUE(Document) << Where << ": " << Parser.GetErrorString();
          EXPECT_EQ(Document->GetRootElement()->GetText(), Case.Text) << Where;
        } else {
          EXPECT_EQ(Document, nullptr) << Where;
          // Every refusal, the undeclared entity included, is reported as ABORTED with the
          // parser's own text.
          EXPECT_EQ(Parser.GetErrorPosition().Code, XML_ERROR_ABORTED) << Where;
          EXPECT_EQ(Parser.GetErrorString(), Refusal) << Where;
        }
      }
    }
  }
}

TEST(XmlParser, RefusedDeclarationIsReportedWhereItStands) {
  TParser Parser(TDoctypePolicy::RefuseAny);
  EXPECT_EQ(
      Parser.ParseString("<?xml version='1.0'?>\n<!DOCTYPE Project SYSTEM 'p.dtd'>\n<Project/>"),
      nullptr);
  EXPECT_EQ(Parser.GetErrorPosition().Line, 2);
  // An undefined entity without any declaration stays expat's own error.
  TParser Undeclared(TDoctypePolicy::RefuseAny);
  EXPECT_EQ(Undeclared.ParseString("<a>&nbsp;</a>"), nullptr);
  // Without any declaration the unknown entity is left to expat, with its own code.
  EXPECT_EQ(Undeclared.GetErrorPosition().Code, XML_ERROR_UNDEFINED_ENTITY);
}

TEST(XmlParser, InternalSubsetsAreRefusedSoEntityBombsFailAtOnce) {
  std::string Bomb = "<?xml version='1.0'?>\n<!DOCTYPE lolz [\n<!ENTITY lol 'lol'>\n";
  for (int Level = 1; Level <= 9; ++Level) {
    Bomb += "<!ENTITY lol" + std::to_string(Level) + " '";
    for (int Copy = 0; Copy < 10; ++Copy)
      Bomb += Level == 1 ? "&lol;" : "&lol" + std::to_string(Level - 1) + ";";
    Bomb += "'>\n";
  }
  Bomb += "]>\n<lolz>&lol9;</lolz>";
  const auto Start = std::chrono::steady_clock::now();
  TParser Parser;
  EXPECT_EQ(Parser.ParseString(Bomb), nullptr);
  EXPECT_LT(std::chrono::steady_clock::now() - Start, std::chrono::seconds(5));
  EXPECT_EQ(Parser.GetErrorPosition().Code, XML_ERROR_ABORTED);
  EXPECT_EQ(Parser.GetErrorString(),
            "document type declaration with an internal subset not accepted");
  EXPECT_EQ(Parser.GetErrorPosition().Line, 2);

  TParser Defaults;
  // An internal subset is refused under the default policy even when it only declares attribute
  // defaults.
  EXPECT_EQ(Defaults.ParseString("<!DOCTYPE a [<!ATTLIST a x CDATA 'd'>]><a/>"), nullptr);
}

TEST(XmlParser, NestingDepthIsLimited) {
  const auto Nested = [](int Depth) {
    std::string Text;
    for (int Level = 0; Level < Depth; ++Level)
      Text += "<e>";
    for (int Level = 0; Level < Depth; ++Level)
      Text += "</e>";
    return Text;
  };
  // Exactly MaxDepth levels parse; one more fails.
  EXPECT_NE(ParseText(Nested(TParser::MaxDepth)), nullptr);
  TParser Parser;
  EXPECT_EQ(Parser.ParseString(Nested(TParser::MaxDepth + 1)), nullptr);
  EXPECT_EQ(Parser.GetErrorString(), "elements nested too deeply");
  // Each "<e>" takes three columns, so the failure stands just after the (MaxDepth + 1)th start
  // tag; with two levels that would be column 6.
  EXPECT_EQ(Parser.GetErrorPosition().Column, 3 * (TParser::MaxDepth + 1));
}

TEST_F(XmlParserFiles, ParseFileReadsTheWholeFile) {
  const std::string Text = Declaration + "\n<Params>\n  <Value Name=\"x\">" +
                           std::string(5000, 'v') + "</Value>\n</Params>\n";
  TParser Parser;
  std::unique_ptr<TDocument> Document(Parser.ParseFile(Create("params.xml", Text)));
  ASSERT_TRUE(Document);
  // The 5000-byte value must come through whole.
  EXPECT_EQ(Document->GetRootElement()->GetElement("Value")->GetText(), std::string(5000, 'v'));
}

TEST_F(XmlParserFiles, EmptyFileIsMalformed) {
  TParser Parser;
  // An empty file fails as the empty string does, with expat's code.
  EXPECT_EQ(Parser.ParseFile(Create("empty.xml", "")), nullptr);
  EXPECT_EQ(Parser.GetErrorString(), "no element found");
  EXPECT_EQ(Parser.GetErrorPosition().Code, XML_ERROR_NO_ELEMENTS);
}

TEST_F(XmlParserFiles, MissingFileRaisesTheFileErrorAndCreatesNothing) {
  const std::string Path = MFolder / "missing.xml";
  TParser Parser;
  try {
    Parser.ParseFile(Path);
    ADD_FAILURE() << "no exception";
  } catch (const FileUtils::EFileError& Error) {
    // The file error's message names the path that was missing.
    EXPECT_NE(std::string(Error.what()).find(Path), std::string::npos) << Error.what();
  }
  // The failed read must not leave a file behind at the path.
  EXPECT_FALSE(std::filesystem::exists(Path));
}
