#pragma once

#include <functional>
#include <string>

#include "Include/Cpp/Errors/Exceptions.h"
#include "Include/Cpp/FaultpostParams/ParamsIO.h"
#include "Include/Cpp/FileUtils/FileName.h"

// The report page: an HTML form that holds the whole report in hidden fields
// and posts it to the report address when the user submits it in the web
// browser; a read-only details section shows every one of those values. The
// reporter itself sends nothing.
namespace Faultpost {

// The page could not be written completely.
DECLARE_EXCEPTION_CLASS(EReportPageError, "Faultpost::EReportPageError");

// Text for a place in HTML, inside an attribute value or between tags: the
// double quote, ampersand, less-than and greater-than signs, the apostrophe
// and the carriage return as references; every other byte unchanged.
std::string HtmlEscape(const std::string& Text);

// The language string of an index, as GetLanguageString gives it.
using TLanguageStrings = std::function<std::string(int Index)>;

// The page's bytes: UTF-8, declared as such, every line ended by a line feed.
// The values of Params stand in it as their UTF-8 is, every character kept
// (those beyond U+FFFF too). They and the title, subject, submit text and
// finished message are escaped; strings 4, 5, 8 and 9 stand as markup. Text areas and
// preformatted values begin with a line feed that the browser drops, so a
// value's own leading line feed is shown.
std::string ComposeReportPage(const TParams& Params, const TLanguageStrings& Strings);

// Writes the page for Params, the report Report, with the loaded language
// strings, and returns its name: ReportPageName of Report. The report's
// folders are made as the parameters file's are (GetParamsFileName: the
// user's alone), and an old page, or a link in its place, is replaced as a
// whole (FileUtils::TFileReplacement) by a page that the user alone may
// read, as the report it holds. A folder that cannot be made, or a page that
// cannot be written completely, raises EReportPageError with the system's
// reason, and leaves the old page as it was.
FileUtils::TFileName WriteReportPage(const TParams& Params, const FileUtils::TFileName& Report);

} // namespace Faultpost
