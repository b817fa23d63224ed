/*
 * Tests the HTML report page: ComposeReportPage builds it from a TParams and a function that maps
 * a language-string index to text, HtmlEscape escapes the values put into it, and WriteReportPage
 * writes it as Faultpost.html beside the report file. The pure tests compare a whole page byte for
 * byte, or read lines back with small helpers (Unescape, AsReadByBrowser, ShownByBrowser,
 * SentByBrowser) that parse the bytes the way a browser does, so that what the page shows and what
 * its form posts can both be held against what the report contains. The ReportPageFile fixture
 * gives each file test its own data folder and a generated language file, loaded in SetUp and
 * closed in TearDown; those tests check the page's permissions, its handling of links and folders
 * in its place, and the exact error messages on failure.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <regex>
#include <sys/resource.h>
#include <utility>

#include "Faultpost/Language.h"
#include "Faultpost/ReportPage.h"
#include "Include/Cpp/FaultpostParams/ParamsIO.h"
#include "Include/Cpp/FileUtils/FileUtils.h"
#include "tests/Faultpost/ReporterFixture.h"
#include "tests/support/FilePrivileges.h"
#include "tests/support/OtherProcess.h"

namespace {

using namespace ReporterTest;

// Every field gets a distinct fixed value so that KnownPage can be compared exactly. The message
// ends without a line feed and the language is empty, and the page must keep both as they are.
Faultpost::TParams KnownParams() {
  Faultpost::TParams Params;
  Params.SetTrace("main(Main@1)\n  Trip(Roads@9)\n");
  Params.SetMessage("Invariant test failed: false\nx");
  Params.SetCompanyName("Calmora");
  Params.SetProgramName("Glossdesk v1.04");
  Params.SetBuildDate("2024-05-06");
  Params.SetEmail("support@example.com");
  Params.SetLanguage("");
  Params.SetReportURL("https://example.com/report");
  Params.SetOS("Linux (ID=0) Debian");
  Params.SetOSVer("6.1 build 0");
  Params.SetOSLanguage("1033");
  Params.SetMemStatusBefore("Total Physical=1, Total=2, Available=3");
  Params.SetMemStatusAfter("Total Physical=4, Total=5, Available=6");
  return Params;
}

// The strings as GetLanguageString gives them: line breaks already expanded.
std::string KnownString(int Index) {
  // Only the indices the page uses get real text. Any other index gives "unused N", so if the page
  // took a string it should not, that text would show up in the comparison with KnownPage. The
  // after-comment text holds CR LF pairs so that the page's handling of them is fixed by the
  // expected output.
  switch (Index) {
  case Faultpost::lsErrorLabel:
    return "Error information:";
  case Faultpost::lsEmailText:
    return "Your <b>e-mail</b>:";
  case Faultpost::lsSubject:
    return "Error report for %s";
  case Faultpost::lsPageTitle:
    return "%s error report";
  case Faultpost::lsCommentText:
    return "Comment:";
  case Faultpost::lsAfterCommentText:
    return "Send it.\r\nThank you.\r\nReally.";
  case Faultpost::lsSubmitButton:
    return "Send report";
  case Faultpost::lsSubmitFinishedMsg:
    return "Received.";
  default:
    return "unused " + std::to_string(Index);
  }
}

// Expected page for KnownParams and KnownString. Each textarea and pre content starts with a line
// feed after its start tag, because a browser drops one line feed there, so a message that begins
// with its own line feed keeps it. Subject is lsSubject with %s replaced by the program name, and
// the title and h2 come from lsPageTitle the same way. In the after-comment text only the first CR
// LF appears as <br />, and the second is kept as is.
const char* const KnownPage =
    "<html>\n"
    "<head>\n"
    "<title>Glossdesk v1.04 error report</title>\n"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
    "<style type=\"text/css\">\n"
    "   input.edit {\n"
    "      font-family: arial;\n"
    "      font-size: 80%;\n"
    "      width: 60%;\n"
    "   }\n"
    "   textarea {\n"
    "      font-family: arial;\n"
    "      font-size: 80%;\n"
    "      width: 60%;\n"
    "   }\n"
    "   details pre {\n"
    "      font-size: 80%;\n"
    "      white-space: pre-wrap;\n"
    "      margin: 0;\n"
    "   }\n"
    "</style>\n"
    "</head>\n"
    "<body>\n"
    "<table border=\"0\" cellspacing=\"5\" cellpadding=\"5\" width=\"100%\">\n"
    "<tr><td>\n"
    "<form action=\"https://example.com/report\" method=\"post\">\n"
    "<input type=\"hidden\" name=\"Trace\" value=\"main(Main@1)\n  Trip(Roads@9)\n\" />\n"
    "<input type=\"hidden\" name=\"Message\" value=\"Invariant test failed: false\nx\" />\n"
    "<input type=\"hidden\" name=\"ProgramName\" value=\"Glossdesk v1.04\" />\n"
    "<input type=\"hidden\" name=\"BuildDate\" value=\"2024-05-06\" />\n"
    "<input type=\"hidden\" name=\"Email\" value=\"support@example.com\" />\n"
    "<input type=\"hidden\" name=\"Subject\" value=\"Error report for Glossdesk v1.04\" />\n"
    "<input type=\"hidden\" name=\"Language\" value=\"\" />\n"
    "<input type=\"hidden\" name=\"OS\" value=\"Linux (ID=0) Debian\" />\n"
    "<input type=\"hidden\" name=\"OSVer\" value=\"6.1 build 0\" />\n"
    "<input type=\"hidden\" name=\"OSLanguage\" value=\"1033\" />\n"
    "<input type=\"hidden\" name=\"MemStatusBefore\" value=\"Total Physical=1, Total=2, "
    "Available=3\" />\n"
    "<input type=\"hidden\" name=\"MemStatusAfter\" value=\"Total Physical=4, Total=5, "
    "Available=6\" />\n"
    "<input type=\"hidden\" name=\"SubmitFinishedMsg\" value=\"Received.\" />\n"
    "<h2>Glossdesk v1.04 error report</h2>\n"
    "Error information:<br />\n"
    "<textarea cols=\"40\" rows=\"11\" name=\"ShownMessage\">\nInvariant test failed: "
    "false\nx</textarea>\n"
    "<p />\n"
    "Your <b>e-mail</b>:<br />\n"
    "<input type=\"text\" class=\"edit\" size=\"41\" name=\"UserEmail\" />\n"
    "<p />\n"
    "Comment:<br />\n"
    "<textarea cols=\"40\" rows=\"10\" name=\"Comment\"></textarea>\n"
    "<br /><br />Send it.<br />Thank you.\r\nReally.\n"
    "<p />\n"
    "<details>\n"
    "<table border=\"0\" cellspacing=\"2\" cellpadding=\"2\">\n"
    "<tr><th align=\"left\" valign=\"top\">Trace</th><td><pre>\nmain(Main@1)\n  Trip(Roads@9)\n"
    "</pre></td></tr>\n"
    "<tr><th align=\"left\" valign=\"top\">Message</th><td><pre>\nInvariant test failed: false\nx"
    "</pre></td></tr>\n"
    "<tr><th align=\"left\" valign=\"top\">ProgramName</th><td><pre>\nGlossdesk v1.04"
    "</pre></td></tr>\n"
    "<tr><th align=\"left\" valign=\"top\">BuildDate</th><td><pre>\n2024-05-06</pre></td></tr>\n"
    "<tr><th align=\"left\" valign=\"top\">Email</th><td><pre>\nsupport@example.com"
    "</pre></td></tr>\n"
    "<tr><th align=\"left\" valign=\"top\">Subject</th><td><pre>\nError report for Glossdesk "
    "v1.04</pre></td></tr>\n"
    "<tr><th align=\"left\" valign=\"top\">Language</th><td><pre>\n</pre></td></tr>\n"
    "<tr><th align=\"left\" valign=\"top\">OS</th><td><pre>\nLinux (ID=0) Debian</pre></td></tr>\n"
    "<tr><th align=\"left\" valign=\"top\">OSVer</th><td><pre>\n6.1 build 0</pre></td></tr>\n"
    "<tr><th align=\"left\" valign=\"top\">OSLanguage</th><td><pre>\n1033</pre></td></tr>\n"
    "<tr><th align=\"left\" valign=\"top\">MemStatusBefore</th><td><pre>\nTotal Physical=1, "
    "Total=2, Available=3</pre></td></tr>\n"
    "<tr><th align=\"left\" valign=\"top\">MemStatusAfter</th><td><pre>\nTotal Physical=4, "
    "Total=5, Available=6</pre></td></tr>\n"
    "<tr><th align=\"left\" valign=\"top\">SubmitFinishedMsg</th><td><pre>\nReceived."
    "</pre></td></tr>\n"
    "</table>\n"
    "</details>\n"
    "<p />\n"
    "<input type=\"submit\" class=\"submit\" value=\"Send report\" />\n"
    "</form>\n"
    "</td></tr>\n"
    "</table>\n"
    "</body>\n"
    "</html>\n";

TEST(ReportPage, AKnownReportGivesAKnownPage) {
  // A change to any byte of the page, including whitespace and line ends, fails this test.
  EXPECT_EQ(Faultpost::ComposeReportPage(KnownParams(), KnownString), KnownPage);
}

TEST(ReportPage, EscapingCoversTheSixCharactersAndNothingElse) {
  // The six characters are the double quote, &, <, >, the single quote and the carriage return (as
  // &#13;). The second check shows that an existing reference is escaped again rather than kept.
  // Tabs, line feeds, multi-byte UTF-8 and a literal %s pass unchanged, and an empty input stays
  // empty.
  EXPECT_EQ(Faultpost::HtmlEscape("a\"b&c<d>e'f"), "a&quot;b&amp;c&lt;d&gt;e&#39;f");
  EXPECT_EQ(Faultpost::HtmlEscape("&amp;"), "&amp;amp;");
  EXPECT_EQ(Faultpost::HtmlEscape("\xC3\xA9\t\r\n%s"), "\xC3\xA9\t&#13;\n%s");
  EXPECT_EQ(Faultpost::HtmlEscape(""), "");
}

TEST(ReportPage, HostileValuesStayInsideTheirPlaces) {
  // One value that closes an attribute, opens an event handler, closes a textarea and opens a
  // script. Every place it lands must hold exactly HtmlEscape of it.
  const std::string Hostile = "x\" onfocus='alert(1)' a=\"</textarea><script>&lt;</script>";
  const std::string Escaped = Faultpost::HtmlEscape(Hostile);
  Faultpost::TParams Params;
  // Calls all 13 setters of TParams through member pointers, so every field, including CompanyName
  // and ReportURL, carries the hostile text.
  for (auto Set : {&Faultpost::TParams::SetTrace, &Faultpost::TParams::SetMessage,
                   &Faultpost::TParams::SetCompanyName, &Faultpost::TParams::SetProgramName,
                   &Faultpost::TParams::SetBuildDate, &Faultpost::TParams::SetEmail,
                   &Faultpost::TParams::SetLanguage, &Faultpost::TParams::SetReportURL,
                   &Faultpost::TParams::SetOS, &Faultpost::TParams::SetOSVer,
                   &Faultpost::TParams::SetOSLanguage, &Faultpost::TParams::SetMemStatusBefore,
                   &Faultpost::TParams::SetMemStatusAfter})
    (Params.*Set)(Hostile);
  // The language strings that reach the page as values get the hostile text too. The subject and
  // title formats "<%s>" show that the formatted result is escaped as a whole, with the format's
  // own angle brackets included. The after-comment text is plain so that it adds no line breaks,
  // and the rest fall back to KnownString.
  const auto Strings = [&](int Index) -> std::string {
    switch (Index) {
    case Faultpost::lsSubmitButton:
    case Faultpost::lsSubmitFinishedMsg:
      return Hostile;
    case Faultpost::lsSubject:
    case Faultpost::lsPageTitle:
      return "<%s>";
    case Faultpost::lsAfterCommentText:
      return "Send it.";
    default:
      return KnownString(Index);
    }
  };
  const std::string Page = Faultpost::ComposeReportPage(Params, Strings);
  // No raw script tag survives, and the single quote before alert must have become &#39;.
  EXPECT_EQ(Page.find("<script>"), std::string::npos);
  EXPECT_EQ(Page.find("'alert"), std::string::npos);
  // Splits the page into lines so that each check matches a whole line, not a substring that could
  // lie inside another element's attribute.
  std::vector<std::string> Lines;
  std::stringstream Stream(Page);
  for (std::string Line; std::getline(Stream, Line);)
    Lines.push_back(Line);
  const auto HasLine = [&](const std::string& Line) {
    return std::find(Lines.begin(), Lines.end(), Line) != Lines.end();
  };
  EXPECT_TRUE(HasLine("<title>&lt;" + Escaped + "&gt;</title>"));
  EXPECT_TRUE(HasLine("<form action=\"" + Escaped + "\" method=\"post\">"));
  const char* const Names[] = {"Trace",
                               "Message",
                               "ProgramName",
                               "BuildDate",
                               "Email",
                               "Subject",
                               "Language",
                               "OS",
                               "OSVer",
                               "OSLanguage",
                               "MemStatusBefore",
                               "MemStatusAfter",
                               "SubmitFinishedMsg"};
  for (int Field = 0; Field < 13; ++Field) {
    // Field 5 is Subject. It is formatted from "<%s>" with ProgramName, so its expected value is
    // the escape of "<" + Hostile + ">" rather than Escaped. The count 13 matches Names.
    const std::string Value = Field == 5 ? Faultpost::HtmlEscape("<" + Hostile + ">") : Escaped;
    const std::string Name = Names[Field];
    EXPECT_TRUE(HasLine("<input type=\"hidden\" name=\"" + Name + "\" value=\"" + Value + "\" />"))
        << Name;
    // Shown in the details as well, escaped the same way.
    const auto Row = std::find(Lines.begin(), Lines.end(),
                               "<tr><th align=\"left\" valign=\"top\">" + Name + "</th><td><pre>");
    // The row's start tag ends its line because the pre content begins with a line feed, so the
    // value is the whole next line. Both ASSERTs stop the test before Row + 1 could be
    // dereferenced past the end.
    ASSERT_NE(Row, Lines.end()) << Name;
    ASSERT_NE(Row + 1, Lines.end()) << Name;
    EXPECT_EQ(*(Row + 1), Value + "</pre></td></tr>") << Name;
  }
  EXPECT_TRUE(HasLine("<h2>&lt;" + Escaped + "&gt;</h2>"));
  // The textarea start tag also stands alone on its line, for the same leading line feed.
  const auto Message = std::find(Lines.begin(), Lines.end(),
                                 "<textarea cols=\"40\" rows=\"11\" name=\"ShownMessage\">");
  ASSERT_NE(Message, Lines.end());
  EXPECT_EQ(*(Message + 1), Escaped + "</textarea>");
  // Unlike values, language strings are inserted as markup, so the <b> of the e-mail label stays.
  EXPECT_TRUE(HasLine("Your <b>e-mail</b>:<br />")) << "language strings stay markup";
  EXPECT_TRUE(HasLine("<input type=\"submit\" class=\"submit\" value=\"" + Escaped + "\" />"));
}

// Text with the page's character references resolved.
std::string Unescape(std::string Text) {
  // "&amp;" is replaced last, so "&amp;lt;" gives "&lt;" and not "<". After each replacement the
  // search resumes past the inserted character, so a restored "&" is never read as the start of
  // another reference.
  for (const auto& [Reference, Character] :
       std::vector<std::pair<std::string, std::string>>{{"&quot;", "\""},
                                                        {"&lt;", "<"},
                                                        {"&gt;", ">"},
                                                        {"&#39;", "'"},
                                                        {"&#13;", "\r"},
                                                        {"&amp;", "&"}})
    for (std::size_t At = 0; (At = Text.find(Reference, At)) != std::string::npos; ++At)
      Text.replace(At, Reference.size(), Character);
  return Text;
}

// The page as a browser's parser reads it before any markup: each CR LF pair
// and each lone CR of the bytes is a line feed.
std::string AsReadByBrowser(const std::string& Bytes) {
  std::string Text;
  // For example, "a\r\nb\rc" gives "a\nb\nc". The CR of a pair is dropped because its LF follows,
  // and a lone CR, including one at the very end, becomes LF.
  for (std::size_t At = 0; At < Bytes.size(); ++At)
    if (Bytes[At] != '\r')
      Text += Bytes[At];
    else if (At + 1 == Bytes.size() || Bytes[At + 1] != '\n')
      Text += '\n';
  return Text;
}

// What a browser shows of the element that starts with StartTag: the text up
// to EndTag without one line feed right after the start tag, references
// resolved.
std::string ShownByBrowser(const std::string& Bytes, const std::string& StartTag,
                           const std::string& EndTag) {
  const std::string Page = AsReadByBrowser(Bytes);
  const std::size_t Start = Page.find(StartTag);
  // A missing tag gives a marker that no expected value equals, so the EXPECT fails and prints it
  // instead of reading out of range.
  if (Start == std::string::npos)
    return "<missing " + StartTag + ">";
  std::string Text = Page.substr(Start + StartTag.size());
  // When EndTag is not found, find gives npos and the whole rest of the page is kept.
  Text = Text.substr(0, Text.find(EndTag));
  // Only one line feed is dropped. A page holding "\n" + "\n\ntwo" reads back as "\n\ntwo", the
  // message itself.
  if (!Text.empty() && Text[0] == '\n')
    Text.erase(0, 1);
  return Unescape(Text);
}

// The value of the hidden field Name as a browser holds it in the form.
std::string SentByBrowser(const std::string& Bytes, const std::string& Name) {
  // The page escapes CR as &#13;, so the line-end normalisation finds no raw CR inside a value,
  // and Unescape then restores it.
  const std::string Page = AsReadByBrowser(Bytes);
  const std::string Start = "<input type=\"hidden\" name=\"" + Name + "\" value=\"";
  const std::size_t At = Page.find(Start);
  if (At == std::string::npos)
    return "<missing " + Name + ">";
  const std::size_t Value = At + Start.size();
  // The value ends at the next double quote. That is right only because quotes inside values are
  // escaped.
  return Unescape(Page.substr(Value, Page.find('"', Value) - Value));
}

TEST(ReportPage, TheShownMessageIsTheMessageEvenWithLeadingLineFeeds) {
  // Covers leading line feeds, a leading CR LF, a trailing line feed, an empty message, a lone
  // line feed and markup characters. Each must read back unchanged from both the textarea and the
  // details cell.
  for (const std::string Message :
       {"\nafter one line feed", "\n\ntwo", "\r\nCR LF", "plain\n", "", "\n", "<&>\n"}) {
    Faultpost::TParams Params = KnownParams();
    Params.SetMessage(Message);
    const std::string Page = Faultpost::ComposeReportPage(Params, KnownString);
    EXPECT_EQ(ShownByBrowser(Page, "name=\"ShownMessage\">", "</textarea>"), Message);
    EXPECT_EQ(ShownByBrowser(Page, ">Message</th><td><pre>", "</pre>"), Message);
  }
}

// The form holds each value as the report has it: a carriage return, alone
// or before a line feed, is not turned into a line feed on its way.
TEST(ReportPage, CarriageReturnsReachTheFormAsThemselves) {
  // "x\n\ry" puts a CR after an LF. If a raw CR reached the page, a value like "a\r\nb" would read
  // back as "a\nb" after AsReadByBrowser.
  for (const std::string Value : {"a\rb", "a\r\nb", "\r", "\r\n\r", "x\n\ry"}) {
    SCOPED_TRACE(testing::PrintToString(Value));
    Faultpost::TParams Params = KnownParams();
    Params.SetTrace(Value);
    Params.SetMessage(Value);
    Params.SetOS(Value);
    const std::string Page = Faultpost::ComposeReportPage(Params, KnownString);
    for (const char* Name : {"Trace", "Message", "OS"}) {
      EXPECT_EQ(SentByBrowser(Page, Name), Value) << Name;
      // Appended, not added: GCC 12 sees an overflow in ">" + Name that cannot be.
      std::string Cell = ">";
      Cell.append(Name).append("</th><td><pre>");
      EXPECT_EQ(ShownByBrowser(Page, Cell, "</pre>"), Value) << Name;
    }
    EXPECT_EQ(ShownByBrowser(Page, "name=\"ShownMessage\">", "</textarea>"), Value);
  }
}

TEST(ReportPage, ThePageShowsEverythingItSends) {
  Faultpost::TParams Params = KnownParams();
  Params.SetTrace("\nmain(Main@1)\n  Trip(Roads@9) \"<quoted>\"\n");
  // The real English strings from the language source, expanded as GetLanguageString expands them.
  // The trace begins with a line feed and holds quotes and angle brackets, which tests both the
  // leading line feed and escaping.
  const BtxGen::TLanguageTexts English =
      BtxGen::ParseSource(ReadWholeFile(FAULTPOST_LANGUAGE_SOURCE));
  const auto Strings = [&](int Index) {
    return Faultpost::ExpandNewLines(English.Sections.at(0).at(static_cast<std::size_t>(Index)));
  };
  const std::string Page = Faultpost::ComposeReportPage(Params, Strings);
  EXPECT_NE(Page.find("No other information than what this page shows is sent."),
            std::string::npos);
  // Every field the form posts unseen is shown with the same value.
  const std::regex Hidden("<input type=\"hidden\" name=\"([A-Za-z]+)\" value=\"([^\"]*)\" />");
  int Fields = 0;
  for (std::sregex_iterator Match(Page.begin(), Page.end(), Hidden), End; Match != End; ++Match) {
    ++Fields;
    const std::string Name = (*Match)[1];
    EXPECT_EQ(ShownByBrowser(Page, ">" + Name + "</th><td><pre>", "</pre>"),
              Unescape((*Match)[2].str()))
        << Name;
  }
  // Thirteen hidden fields. CompanyName is not among them, and ReportURL is the form's action.
  EXPECT_EQ(Fields, 13);
  // The section is only shown: nothing in it is a field of the form.
  const std::string Section =
      Page.substr(Page.find("<details>"), Page.find("</details>") - Page.find("<details>"));
  EXPECT_EQ(Section.find("name="), std::string::npos);
  EXPECT_EQ(Section.find("<input"), std::string::npos);
  EXPECT_EQ(Section.find("<textarea"), std::string::npos);
}

TEST(ReportPage, EmptyValuesGiveEmptyAttributes) {
  // A default TParams has every value empty. The title keeps the format's space before "error
  // report", and the textarea still gets its leading line feed.
  const std::string Page = Faultpost::ComposeReportPage(Faultpost::TParams(), KnownString);
  EXPECT_NE(Page.find("\n<form action=\"\" method=\"post\">\n"), std::string::npos);
  EXPECT_NE(Page.find("\n<input type=\"hidden\" name=\"Trace\" value=\"\" />\n"),
            std::string::npos);
  EXPECT_NE(Page.find("\n<title> error report</title>\n"), std::string::npos);
  EXPECT_NE(Page.find("name=\"ShownMessage\">\n</textarea>\n"), std::string::npos);
}

TEST(ReportPage, UnicodeValuesPassAsUTF8) {
  Faultpost::TParams Params = KnownParams();
  Params.SetMessage("Fehler \xC3\xA4 \xE6\x97\xA5");
  const std::string Page = Faultpost::ComposeReportPage(Params, KnownString);
  // The bytes must appear unchanged in the attribute, not turned into numeric references.
  EXPECT_NE(Page.find("name=\"Message\" value=\"Fehler \xC3\xA4 \xE6\x97\xA5\""),
            std::string::npos);
}

// Characters beyond U+FFFF (an emoji, a CJK letter of Extension B) in a
// project's name reach the page, shown and sent, as the report holds them.
TEST(ReportPage, CharactersBeyondTheBasicPlaneAreShownAndSentAsTheyAre) {
  const std::string Project = "\xF0\x9F\x98\x80\xF0\xA0\x80\x80x.ctrprj";
  Faultpost::TParams Params = KnownParams();
  Params.SetTrace("main(Main@1)\n  Open(Files@9) /home/u/" + Project + "\n");
  Params.SetMessage("Error: cannot read " + Project);
  Params.SetProgramName("Glossdesk " + Project);
  const std::string Page = Faultpost::ComposeReportPage(Params, KnownString);
  // Each field with the value it should carry. Subject is lsSubject, "Error report for %s", with
  // the program name put in.
  const std::pair<const char*, std::string> Sent[] = {
      {"Trace", Params.GetTrace()},
      {"Message", Params.GetMessage()},
      {"ProgramName", Params.GetProgramName()},
      {"Subject", "Error report for Glossdesk " + Project},
  };
  for (const auto& [Name, Value] : Sent) {
    SCOPED_TRACE(Name);
    EXPECT_EQ(SentByBrowser(Page, Name), Value);
    std::string Cell = ">";
    Cell.append(Name).append("</th><td><pre>");
    EXPECT_EQ(ShownByBrowser(Page, Cell, "</pre>"), Value);
  }
  EXPECT_EQ(ShownByBrowser(Page, "name=\"ShownMessage\">", "</textarea>"), Params.GetMessage());
  EXPECT_EQ(ShownByBrowser(Page, "<title>", "</title>"), "Glossdesk " + Project + " error report");
}

// Writing the page into a data folder of the test's own, with the strings of
// a generated language file.
class ReportPageFile : public testing::Test {
protected:
  void SetUp() override {
    // Twelve strings for the known indices. "After%nthis" contains %n, which becomes a line break,
    // and a later test checks it as "After<br />this". Loading makes GetLanguageString return
    // these strings. TearDown closes them so that later tests do not see them.
    WriteLanguageFile(MFolder / "Faultposteng.btx",
                      MakeTexts({{"c", "r", "x", "i", "Error:", "Mail:", "Re %s", "T %s",
                                  "C:", "After%nthis", "Go", "Done"}}));
    Faultpost::LoadLanguageFile("eng", FileUtils::TFileName(MFolder.FolderName()));
  }
  void TearDown() override { Faultpost::LanguageTexts.Close(); }
  std::string PagePath() const { return MData + "/Calmora/Faultpost/Faultpost.html"; }
  // The report whose page is written.
  std::string ReportPath() const { return MData + "/Calmora/Faultpost/Faultpost.msg"; }

  // Declared before MData, which is derived from it, so MFolder is initialised first.
  TScratchFolder MFolder;
  std::string MData = MFolder / "data";
  // Gives XDG_DATA_HOME the value MData for the fixture's lifetime. The tests expect the page
  // under MData/Calmora/Faultpost.
  TEnvironmentVariable MDataHome{"XDG_DATA_HOME", MData};
};

// The page holds the report: it is the user's alone, as the report is.
TEST_F(ReportPageFile, ThePageReplacesAnOldOneBesideTheParametersFileForTheUserAlone) {
  namespace fs = std::filesystem;
  fs::create_directories(MData + "/Calmora/Faultpost");
  // An old page far longer than the new one, readable by group and others. Afterwards the content
  // must equal the composed page with no old tail left over, and only the owner may read and write
  // it, so the old mode is not kept.
  WriteWholeFile(PagePath(), std::string(100000, 'o'));
  fs::permissions(PagePath(), fs::perms::owner_read | fs::perms::owner_write |
                                  fs::perms::group_read | fs::perms::others_read);
  const FileUtils::TFileName Page = Faultpost::WriteReportPage(KnownParams(), ReportPath());
  EXPECT_EQ(Page.GetFileName(), PagePath());
  EXPECT_EQ(ReadWholeFile(PagePath()),
            Faultpost::ComposeReportPage(KnownParams(), Faultpost::GetLanguageString));
  // Shows that the loaded language file, not built-in text, was used: its %n became <br />.
  EXPECT_NE(ReadWholeFile(PagePath()).find("<br /><br />After<br />this\n"), std::string::npos);
  EXPECT_EQ(fs::status(PagePath()).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

// Missing folders are made as the report's are: the user's alone.
TEST_F(ReportPageFile, AMissingFolderIsMadeAsTheReportsFolderIs) {
  namespace fs = std::filesystem;
  // Nothing exists yet, so WriteReportPage has to create both folders, each owner_all (0700).
  ASSERT_FALSE(fs::exists(MData + "/Calmora"));
  Faultpost::WriteReportPage(KnownParams(), ReportPath());
  EXPECT_TRUE(fs::is_regular_file(PagePath()));
  for (const std::string& Folder : {MData + "/Calmora", MData + "/Calmora/Faultpost"})
    EXPECT_EQ(fs::status(Folder).permissions(), fs::perms::owner_all) << Folder;
  EXPECT_EQ(fs::status(PagePath()).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(ReportPageFile, AFolderWithoutWritePermissionIsReportedWithTheSystemsReason) {
  namespace fs = std::filesystem;
  const std::string Folder = MData + "/Calmora/Faultpost";
  fs::create_directories(Folder);
  // The folder can be read and entered but not written.
  fs::permissions(Folder, fs::perms::owner_read | fs::perms::owner_exec);
  const std::string Record = MFolder / "record";
  // In a child without root's privilege over permissions, as any user is.
  TestSupport::TOtherProcess Child([&] {
    // Root could write despite the mode, so the child drops that privilege first and returns false
    // if it cannot. The child records its outcome in a file because a check made there would not
    // reach this process.
    if (!TestSupport::DropFilePermissionPrivileges())
      return false;
    std::string Result = "no error";
    try {
      Faultpost::WriteReportPage(KnownParams(), ReportPath());
    } catch (const Exceptions::EException& E) {
      Result = std::string(E.GetClassName()) + ": " + E.what();
    }
    WriteWholeFile(Record, Result);
    return true;
  });
  ASSERT_TRUE(Child.BodySucceeded());
  Child.Release();
  // Restores write permission before checking, so that the scratch folder can be removed.
  fs::permissions(Folder, fs::perms::owner_all);
  // The message holds the exception's class name and the system's reason, and no partial page is
  // left.
  EXPECT_EQ(ReadWholeFile(Record), "Faultpost::EReportPageError: Was not able to write the file '" +
                                       PagePath() + "': Permission denied");
  EXPECT_FALSE(fs::exists(PagePath()));
}

TEST_F(ReportPageFile, ALinkInThePagesPlaceIsReplacedAndTheOtherFileKept) {
  namespace fs = std::filesystem;
  // For each kind of link in the page's place, the other file must stay untouched. The page
  // replaces the link instead of writing through it, and a link count of 1 shows it is a new file.
  // Removing the page lets the next case create its link.
  struct TCase {
    const char* Name;
    void (*Link)(const std::string& Target, const std::string& Page);
  } Cases[] = {
      {"symbolic link", [](const std::string& Target,
                           const std::string& Page) { fs::create_symlink(Target, Page); }},
      {"hard link", [](const std::string& Target,
                       const std::string& Page) { fs::create_hard_link(Target, Page); }},
  };
  fs::create_directories(MData + "/Calmora/Faultpost");
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const std::string Other = MFolder / (std::string("other ") + Case.Name);
    WriteWholeFile(Other, "another program's file");
    Case.Link(Other, PagePath());
    Faultpost::WriteReportPage(KnownParams(), ReportPath());
    EXPECT_EQ(ReadWholeFile(Other), "another program's file");
    EXPECT_FALSE(fs::is_symlink(PagePath()));
    EXPECT_TRUE(fs::is_regular_file(PagePath()));
    EXPECT_EQ(fs::hard_link_count(PagePath()), 1u);
    EXPECT_EQ(ReadWholeFile(PagePath()),
              Faultpost::ComposeReportPage(KnownParams(), Faultpost::GetLanguageString));
    fs::remove(PagePath());
  }
}

TEST_F(ReportPageFile, ABrokenLinkInThePagesPlaceGivesWayToThePage) {
  std::filesystem::create_directories(MData + "/Calmora/Faultpost");
  // A link to a file that does not exist: the page is not written there.
  const std::string Elsewhere = MFolder / "elsewhere.html";
  // If the page were written through this dangling link, the write would create Elsewhere.
  std::filesystem::create_symlink(Elsewhere, PagePath());
  Faultpost::WriteReportPage(KnownParams(), ReportPath());
  EXPECT_FALSE(std::filesystem::is_symlink(PagePath()));
  EXPECT_TRUE(std::filesystem::is_regular_file(PagePath()));
  EXPECT_FALSE(std::filesystem::exists(Elsewhere));
}

TEST_F(ReportPageFile, AFolderInThePagesPlaceIsAnError) {
  // A directory at the page's path gives the system's "Is a directory" reason and is left in
  // place.
  std::filesystem::create_directories(PagePath());
  try {
    Faultpost::WriteReportPage(KnownParams(), ReportPath());
    ADD_FAILURE() << "no error";
  } catch (const Faultpost::EReportPageError& E) {
    EXPECT_EQ(std::string(E.what()),
              "Was not able to write the file '" + PagePath() + "': Is a directory");
  }
  EXPECT_TRUE(std::filesystem::is_directory(PagePath()));
}

TEST_F(ReportPageFile, AFolderThatCannotBeCreatedIsAnError) {
  std::filesystem::create_directories(MData);
  // A file where the folder should be makes creation fail with ENOTDIR. This message has its own
  // form: the folder with a trailing slash, ". ", and the strerror text.
  WriteWholeFile(MData + "/Calmora", "a file where the reporter's folder should be");
  try {
    Faultpost::WriteReportPage(KnownParams(), ReportPath());
    ADD_FAILURE() << "no error";
  } catch (const Faultpost::EReportPageError& E) {
    EXPECT_EQ(std::string(E.what()), "Was not able to create the directory '" + MData +
                                         "/Calmora/'. " + std::strerror(ENOTDIR));
  }
}

TEST_F(ReportPageFile, AnIncompletePageIsRemovedAndReported) {
  std::filesystem::create_directories(MData + "/Calmora/Faultpost");
  // Files of this process may grow to 100 bytes only: the write fails as on
  // a full disk.
  struct rlimit Old;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &Old), 0);
  // SIGXFSZ is ignored because its default action would end the process. With the signal ignored,
  // a write past the limit fails with EFBIG instead.
  const auto OldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit Small = Old;
  Small.rlim_cur = 100;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &Small), 0);
  std::string Message;
  try {
    Faultpost::WriteReportPage(KnownParams(), ReportPath());
  } catch (const Faultpost::EReportPageError& E) {
    Message = E.what();
  }
  // The limit and the handler are restored before the checks, so the rest of the run writes files
  // normally.
  setrlimit(RLIMIT_FSIZE, &Old);
  std::signal(SIGXFSZ, OldHandler);
  // The failed write is reported with the system's reason, and the incomplete page must be gone.
  EXPECT_EQ(Message, "Was not able to write the file '" + PagePath() + "': File too large");
  EXPECT_FALSE(std::filesystem::exists(PagePath()));
}

} // namespace
