#pragma once

#include <functional>
#include <string>

#include "Include/Cpp/Errors/Exceptions.h"
#include "Include/Cpp/FaultpostParams/ParamsIO.h"
#include "Include/Cpp/FileUtils/FileName.h"

// The report page: an HTML form that holds the whole report in hidden fields
// and posts it to the report address when the user submits it in the web
// browser. The reporter itself sends nothing.
namespace Faultpost {

// The page could not be written completely.
DECLARE_EXCEPTION_CLASS(EReportPageError, "Faultpost::EReportPageError");

// Text for a place in HTML, inside an attribute value or between tags: the
// double quote, ampersand, less-than and greater-than signs and the
// apostrophe as references; every other byte unchanged.
std::string HtmlEscape(const std::string& Text);

// The language string of an index, as GetLanguageString gives it.
using TLanguageStrings = std::function<std::string(int Index)>;

// The page's bytes: UTF-8, declared as such, every line ended by a line feed.
// The values of Params and the title, subject, submit text and finished
// message are escaped; strings 4, 5, 8 and 9 stand as markup.
std::string ComposeReportPage(const TParams& Params, const TLanguageStrings& Strings);

// "Faultpost.html" in the folder of the parameters file. Creates nothing.
FileUtils::TFileName GetReportPageFileName();

// Writes the page for Params with the loaded language strings and returns its
// name. The folder is created when missing and an old page is replaced. A
// page that cannot be created raises FileUtils::EFileUtilsError ("File ...
// doesn't exist."); one that cannot be written completely raises
// EReportPageError and is removed.
FileUtils::TFileName WriteReportPage(const TParams& Params);

} // namespace Faultpost
