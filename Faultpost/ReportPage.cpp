#include "Faultpost/ReportPage.h"

#include <cerrno>
#include <cstdio>
#include <memory>

#include "Faultpost/Language.h"
#include "Include/Cpp/FileUtils/FileUtils.h"
#include "Include/Cpp/StringUtils/Unicode.h"
#include "Include/Cpp/Utils/Tracker.h"

namespace Faultpost {

namespace {

[[noreturn]] void InvalidOp(const std::string& Message) {
  THROW_EXCEPTION(EReportPageError, Message, "InvalidOp");
}

// A value of the parameters as the page shows it.
std::string Field(const std::string& Value) {
  return HtmlEscape(Unicode::UTF8ToAnsi(Value));
}

std::string HiddenField(const std::string& Name, const std::string& EscapedValue) {
  return "<input type=\"hidden\" name=\"" + Name + "\" value=\"" + EscapedValue + "\" />\n";
}

struct TFileClose {
  void operator()(std::FILE* Stream) const { std::fclose(Stream); }
};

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
    default:
      Result += C;
    }
  }
  return Result;
}

std::string ComposeReportPage(const TParams& Params, const TLanguageStrings& Strings) {
  const std::string ProgramName = Unicode::UTF8ToAnsi(Params.GetProgramName());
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
  Page += "</style>\n";
  Page += "</head>\n";
  Page += "<body>\n";
  Page += "<table border=\"0\" cellspacing=\"5\" cellpadding=\"5\" width=\"100%\">\n";
  Page += "<tr><td>\n";
  Page += "<form action=\"" + Field(Params.GetReportURL()) + "\" method=\"post\">\n";
  Page += HiddenField("Trace", Field(Params.GetTrace()));
  Page += HiddenField("Message", Field(Params.GetMessage()));
  Page += HiddenField("ProgramName", Field(Params.GetProgramName()));
  Page += HiddenField("BuildDate", Field(Params.GetBuildDate()));
  Page += HiddenField("Email", Field(Params.GetEmail()));
  Page += HiddenField("Subject", HtmlEscape(FillPlaceholders(Strings(lsSubject), {ProgramName})));
  Page += HiddenField("Language", Field(Params.GetLanguage()));
  Page += HiddenField("OS", Field(Params.GetOS()));
  Page += HiddenField("OSVer", Field(Params.GetOSVer()));
  Page += HiddenField("OSLanguage", Field(Params.GetOSLanguage()));
  Page += HiddenField("MemStatusBefore", Field(Params.GetMemStatusBefore()));
  Page += HiddenField("MemStatusAfter", Field(Params.GetMemStatusAfter()));
  Page += HiddenField("SubmitFinishedMsg", HtmlEscape(Strings(lsSubmitFinishedMsg)));
  Page += "<h2>" + Title + "</h2>\n";
  Page += Strings(lsErrorLabel) + "<br />\n";
  Page += "<textarea cols=\"40\" rows=\"11\" name=\"ShownMessage\">" + Field(Params.GetMessage()) +
          "</textarea>\n";
  Page += "<p />\n";
  Page += Strings(lsEmailText) + "<br />\n";
  Page += "<input type=\"text\" class=\"edit\" size=\"41\" name=\"UserEmail\" />\n";
  Page += "<p />\n";
  Page += Strings(lsCommentText) + "<br />\n";
  Page += "<textarea cols=\"40\" rows=\"10\" name=\"Comment\"></textarea>\n";
  Page += "<br /><br />" + ReplaceFirst(Strings(lsAfterCommentText), "\r\n", "<br />") + "\n";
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

FileUtils::TFileName GetReportPageFileName() {
  FileUtils::TFileName Page = FileUtils::GetLocalAppDataFolder();
  Page.SetFolder(Page.GetFolder() + ParamsFolder);
  Page.SetName("Faultpost");
  Page.SetExtension("html");
  return Page;
}

FileUtils::TFileName WriteReportPage(const TParams& Params) {
  TRACK("WriteReportPage");
  const FileUtils::TFileName Page = GetReportPageFileName();
  if (!FileUtils::PathExists(Page))
    FileUtils::CreateDirectory(Page);
  FileUtils::DeleteFile(Page);
  const std::string Text = ComposeReportPage(Params, GetLanguageString);

  // A page that cannot be created is not written; the hidden attribute then
  // finds no file and raises.
  std::unique_ptr<std::FILE, TFileClose> Stream(std::fopen(Page.c_str(), "wb"));
  const bool Created = static_cast<bool>(Stream);
  int Error = Created ? 0 : errno;
  if (Created && (std::fwrite(Text.data(), 1, Text.size(), Stream.get()) != Text.size() ||
                  std::fflush(Stream.get()) != 0))
    Error = errno != 0 ? errno : ENOSPC;
  FileUtils::SetHiddenAttribute(Page);
  if (Created && Error == 0 && std::fclose(Stream.release()) != 0)
    Error = errno != 0 ? errno : EIO;
  if (Created && Error == 0)
    return Page;
  // Something that is not the page stands at its path, or the page is
  // incomplete: no page that looks complete stays behind.
  Stream.reset();
  if (Created)
    FileUtils::DeleteFile(Page);
  errno = Error != 0 ? Error : EIO;
  InvalidOp("Was not able to write the file '" + Page.GetFileName() +
            "': " + Exceptions::GetLastErrorText());
}

} // namespace Faultpost
