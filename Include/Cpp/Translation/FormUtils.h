#pragma once

#include <set>
#include <string>

#include "Include/Cpp/FileUtils/FileName.h"

namespace Translation {
class TTranslationProject;
}

// The import of forms from form-description files (".dfm" saved as text).
//
// The first object of a file is the form, every further object one of its
// components. A form that the project lacks is added. The texts and flags of
// the form and of a component are taken from the file only while the item's
// source version (under the empty language key) is 0, and that version then
// becomes 1, so a later import keeps the project's work: it only brings the
// class of an existing component in line, adds the components that are new in
// the file and erases those that the file no longer holds. The key of every
// component added ("Form:Component") goes into NewComponents.
namespace Translation::FormUtils {

// Imports one file. Returns the form's ID, or the empty string when the file
// is gone, cannot be read, holds no form (a form not stored as text) or is
// refused as a whole (cut off, lines ended by carriage returns alone, UTF-16
// text); the project is then unchanged and the caller tells the user, adding
// Reason where it is not empty: "Was unable to import the form '<name>', " +
// Reason. Objects whose names are no identifiers are left out with a
// warning; objects without a name, silently.
std::string ImportForm(TTranslationProject& Project, std::set<std::string>& NewComponents,
                       const FileUtils::TFileName& FormFile, std::string* Reason = nullptr);

// Imports two or more files that describe one form under the same form ID as
// one form holding only the components that every file has. The file whose
// name sorts first is the base: it gives the order and the classes; where the
// files give a component different captions or hints, they are joined with a
// blank and the new component is disabled. Every file is read before the
// project is touched; a file that fails ends the import with a warning, which
// says why as ImportForm's Reason does, and the empty string.
std::string ImportCommonForms(TTranslationProject& Project, std::set<std::string>& NewComponents,
                              const std::set<FileUtils::TFileName>& FormFiles);

} // namespace Translation::FormUtils
