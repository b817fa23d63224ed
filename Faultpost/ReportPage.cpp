#include "Faultpost/ReportPage.h"

#include <utility>
#include <vector>

#include "Faultpost/Language.h"
#include "Include/Cpp/FileUtils/FileUtils.h"
#include "Include/Cpp/FileUtils/WorkFiles/FileReplacement.h"
#include "Include/Cpp/Utils/Tracker.h"

namespace Faultpost {

namespace {

[[noreturn]] void InvalidOp(const std::string& Message) {
  THROW_EXCEPTION(EReportPageError, Message, "InvalidOp");
}

// A value of the parameters as the page shows and sends it: its UTF-8 as
// it is, escaped.
std::string Field(const std::string& Value) {
  return HtmlEscape(Value);
}

// The fields the form posts besides what the user types, in their order:
// name and escaped value.
using TSentFields = std::vector<std::pair<std::string, std::string>>;

std::string HiddenField(const std::string& Name, const std::string& EscapedValue) {
  return "<input type=\"hidden\" name=\"" + Name + "\" value=\"" + EscapedValue + "\" />\n";
}

// A browser drops one line feed right after the start tag of a text area or a
// preformatted block; one is written there, so a text that starts with a line
// feed is shown whole.
std::string ShownText(const std::string& StartTag, const std::string& EscapedText,
                      const std::string& EndTag) {
  return StartTag + "\n" + EscapedText + EndTag;
}

// Everything the hidden fields send, shown read-only in a section the reader
// opens, so the page shows all that it sends.
std::string SentFieldsSection(const TSentFields& Fields) {
  std::string Section = "<details>\n";
  Section += "<table border=\"0\" cellspacing=\"2\" cellpadding=\"2\">\n";
  for (const auto& [Name, Value] : Fields)
    Section += "<tr><th align=\"left\" valign=\"top\">" + Name + "</th><td>" +
               ShownText("<pre>", Value, "</pre>") + "</td></tr>\n";
  Section += "</table>\n";
  Section += "</details>\n";
  return Section;
}

} // namespace

std::string HtmlEscape(const std::string& Text) {
  std::string Result;
  Result.reserve(Text.size());
  for (const char C : Text) {
    switch (C) {
    case '"':
      Result += "&quot;";
      break;
    case '&':
      Result += "&amp;";
      break;
    case '<':
      Result += "&lt;";
      break;
    case '>':
      Result += "&gt;";
      break;
    case '\'':
      Result += "&#39;";
      break;
    case '\r':
      // A browser reads a carriage return of the page itself as a line feed;
      // the reference keeps it in the value.
      Result += "&#13;";
      break;
    default:
      Result += C;
    }
  }
  return Result;
}

std::string ComposeReportPage(const TParams& Params, const TLanguageStrings& Strings) {
  const std::string ProgramName = Params.GetProgramName();
  const std::string Title = HtmlEscape(FillPlaceholders(Strings(lsPageTitle), {ProgramName}));
  std::string Page;
  Page += "<html>\n";
  Page += "<head>\n";
  Page += "<title>" + Title + "</title>\n";
  Page += "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n";
  Page += "<style type=\"text/css\">\n";
  Page += "   input.edit {\n";
  Page += "      font-family: arial;\n";
  Page += "      font-size: 80%;\n";
  Page += "      width: 60%;\n";
  Page += "   }\n";
  Page += "   textarea {\n";
  Page += "      font-family: arial;\n";
  Page += "      font-size: 80%;\n";
  Page += "      width: 60%;\n";
  Page += "   }\n";
  Page += "   details pre {\n";
  Page += "      font-size: 80%;\n";
  Page += "      white-space: pre-wrap;\n";
  Page += "      margin: 0;\n";
  Page += "   }\n";
  Page += "</style>\n";
  Page += "</head>\n";
  Page += "<body>\n";
  Page += "<table border=\"0\" cellspacing=\"5\" cellpadding=\"5\" width=\"100%\">\n";
  Page += "<tr><td>\n";
  Page += "<form action=\"" + Field(Params.GetReportURL()) + "\" method=\"post\">\n";
  const TSentFields Sent = {
      {"Trace", Field(Params.GetTrace())},
      {"Message", Field(Params.GetMessage())},
      {"ProgramName", Field(Params.GetProgramName())},
      {"BuildDate", Field(Params.GetBuildDate())},
      {"Email", Field(Params.GetEmail())},
      {"Subject", HtmlEscape(FillPlaceholders(Strings(lsSubject), {ProgramName}))},
      {"Language", Field(Params.GetLanguage())},
      {"OS", Field(Params.GetOS())},
      {"OSVer", Field(Params.GetOSVer())},
      {"OSLanguage", Field(Params.GetOSLanguage())},
      {"MemStatusBefore", Field(Params.GetMemStatusBefore())},
      {"MemStatusAfter", Field(Params.GetMemStatusAfter())},
      {"SubmitFinishedMsg", HtmlEscape(Strings(lsSubmitFinishedMsg))},
  };
  for (const auto& [Name, Value] : Sent)
    Page += HiddenField(Name, Value);
  Page += "<h2>" + Title + "</h2>\n";
  Page += Strings(lsErrorLabel) + "<br />\n";
  Page += ShownText("<textarea cols=\"40\" rows=\"11\" name=\"ShownMessage\">",
                    Field(Params.GetMessage()), "</textarea>\n");
  Page += "<p />\n";
  Page += Strings(lsEmailText) + "<br />\n";
  Page += "<input type=\"text\" class=\"edit\" size=\"41\" name=\"UserEmail\" />\n";
  Page += "<p />\n";
  Page += Strings(lsCommentText) + "<br />\n";
  Page += "<textarea cols=\"40\" rows=\"10\" name=\"Comment\"></textarea>\n";
  Page += "<br /><br />" + ReplaceFirst(Strings(lsAfterCommentText), "\r\n", "<br />") + "\n";
  Page += "<p />\n";
  Page += SentFieldsSection(Sent);
  Page += "<p />\n";
  Page += "<input type=\"submit\" class=\"submit\" value=\"" + HtmlEscape(Strings(lsSubmitButton)) +
          "\" />\n";
  Page += "</form>\n";
  Page += "</td></tr>\n";
  Page += "</table>\n";
  Page += "</body>\n";
  Page += "</html>\n";
  return Page;
}

FileUtils::TFileName WriteReportPage(const TParams& Params, const FileUtils::TFileName& Report) {
  TRACK("WriteReportPage");
  try {
    // The report's folders, made as the report makes them: the user's alone.
    GetParamsFileName();
  } catch (const EParamsIOError& E) {
    InvalidOp(E.what());
  }
  const FileUtils::TFileName Page = ReportPageName(Report);
  const std::string Text = ComposeReportPage(Params, GetLanguageString);
  // The old page is replaced as a whole, so no page that looks complete is
  // ever a part; a link in its place is replaced too, and the file it named
  // stays as it was. It holds the report, so it is the user's alone as the
  // report is. A page that cannot be written is reported with the system's
  // reason (a folder without write permission, say).
  if (const FileUtils::TResult<void> Written = FileUtils::ReplaceFileContents(
          Page, Text, FileUtils::TLinkAtTarget::REPLACE, FileUtils::TNewFileAccess::OWNER_ONLY);
      !Written)
    InvalidOp("Was not able to write the file '" + Page.GetFileName() +
              "': " + Written.Reason().Text());
  FileUtils::SetHiddenAttribute(Page);
  return Page;
}

} // namespace Faultpost
