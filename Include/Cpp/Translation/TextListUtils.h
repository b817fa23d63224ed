#pragma once

#include "Include/Cpp/FileUtils/FileName.h"

namespace Translation {
class TTranslationProject;
}

namespace Translation::TextListUtils {

// Appends to the project's own text lists a new list, labelled with the
// file's base name, made from an XML file whose root holds Desc elements:
// every attribute of a Desc other than ID and every child element becomes one
// text "ID$Name" labelled "ID Name", source version 1; attributes are single
// lines and disabled but for Label, child elements are enabled multi-line
// texts whose line breaks and outer blanks stay (line ends CR LF). Bytes of
// the base name that are no UTF-8 become U+FFFD in the label. Empty values
// are left out; entries without a usable ID and fields whose text ID is
// taken are left out with one warning at the end. The file
// is untrusted: a document type declaration is refused and no external entity
// is read. False, after a warning, when the file is gone, cannot be read, is
// no well-formed XML or has no Desc element; the project is then unchanged.
bool ImportTextList(TTranslationProject& Project, const FileUtils::TFileName& TextListFile);

} // namespace Translation::TextListUtils
