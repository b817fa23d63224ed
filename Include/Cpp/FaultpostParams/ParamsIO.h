#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Include/Cpp/Errors/Exceptions.h"
#include "Include/Cpp/FileUtils/File.h"
#include "Include/Cpp/FileUtils/FileName.h"
#include "Include/Cpp/Utils/ImplPointer.h"

namespace XML {
class TElement;
}

// The parameters file: the one thing the editor hands to the error reporter.
// The editor writes it after a fatal error; the reporter reads it at start.
namespace Faultpost {

// The parameters file cannot be found or written.
DECLARE_EXCEPTION_CLASS(EParamsIOError, "Faultpost::EParamsIOError");
// The file is not a parameters file of a known version.
DECLARE_EXCEPTION_CLASS(EParseError, "Faultpost::EParseError");

// These are never destroyed, nor is anything else that a fatal report reads:
// a report may be made on another thread while the process ends.
// The format version the writer puts into the file.
extern const std::string& ParamsVersion;
// "Faultpost.msg".
extern const FileUtils::TFileName& DefaultParamsFileName;
// The file's folder below the user's local application-data folder.
extern const std::string& ParamsFolder;
// The largest parameters file the reader takes, in bytes; a larger one is
// refused as not a parameters file before it is read. The writer keeps its
// files within it.
extern const std::int64_t MaxParamsFileSize;

class TParamsImpl;

// The thirteen texts of a report, all UTF-8.
class TParams {
public:
  TParams();
  TParams(const TParams& Other);
  TParams& operator=(const TParams& Other);
  ~TParams();

  void SetTrace(const std::string& Value);
  void SetMessage(const std::string& Value);
  void SetCompanyName(const std::string& Value);
  void SetProgramName(const std::string& Value);
  void SetBuildDate(const std::string& Value);
  void SetEmail(const std::string& Value);
  void SetLanguage(const std::string& Value);
  void SetReportURL(const std::string& Value);
  void SetOS(const std::string& Value);
  void SetOSVer(const std::string& Value);
  void SetOSLanguage(const std::string& Value);
  void SetMemStatusBefore(const std::string& Value);
  // Set by the reporter when it starts; the editor leaves it empty.
  void SetMemStatusAfter(const std::string& Value);

  std::string GetTrace() const;
  std::string GetMessage() const;
  std::string GetCompanyName() const;
  std::string GetProgramName() const;
  std::string GetBuildDate() const;
  std::string GetEmail() const;
  std::string GetLanguage() const;
  std::string GetReportURL() const;
  std::string GetOS() const;
  std::string GetOSVer() const;
  std::string GetOSLanguage() const;
  std::string GetMemStatusBefore() const;
  std::string GetMemStatusAfter() const;

private:
  Memory::TImplPointer<TParamsImpl> MImpl;
};

// The environment variable that names the parameters file of a report in
// its folder: "FAULTPOST_PARAMS_FILE".
extern const char* const ParamsFileVariable;

// Gives the report of this process a parameters file of its own,
// "Faultpost-<token>.msg", and names it in ParamsFileVariable, whatever the
// variable held (one inherited names another program's report): the token
// is the process id, "-" and OwnNameRandomDigits hexadecimal digits drawn
// from the system's source of random numbers, so that no two programs on
// one machine share it, not even two of one process id in pid namespaces of
// their own. The report's file is made exclusively under it (a name that a
// file has already gets its digits drawn anew), and the reporter that the
// program starts is handed it in ParamsFileVariable. Called at the
// program's start, before other threads run; false, with errno, when the
// variable cannot be set (the name then stays as it was). The digits come
// from another source where the system's is refused
// (Platform::DrawRandomAtFatalSignal).
bool UseOwnParamsFile();
// The name of this process's own report, as UseOwnParamsFile gave it, drawn
// now where it gave none (without naming it in the environment).
std::string OwnParamsFileName();
// The hexadecimal digits that end the token of an own report's name; an own
// name ends with them and ".msg".
constexpr std::size_t OwnNameRandomDigits = 16;
// Writes Random as OwnNameRandomDigits lowercase hexadecimal digits at At,
// allocating nothing (the report of a crash draws them anew so).
void PutOwnNameRandomDigits(std::uint64_t Random, char* At);

// Where the parameters file goes: its folders, outermost first
// ("<local application data>/Calmora/", then ".../Calmora/Faultpost/"), and
// the file in the last: the name that ParamsFileVariable holds, else
// DefaultParamsFileName. Only a name of the form that UseOwnParamsFile
// gives is taken: "Faultpost-<token>.msg", token 1 to 64 characters of
// digits, lowercase letters and "-"; any other value counts as none. Creates nothing but the local
// application-data folder itself where it is missing; raises EParamsIOError where that folder
// cannot be had.
struct TParamsPlace {
  std::vector<std::string> Folders;
  FileUtils::TFileName FileName;
};
TParamsPlace FindParamsPlace();
// FindParamsPlace with the program's own report's name (OwnParamsFileName),
// whatever ParamsFileVariable holds: where the program's own report goes.
TParamsPlace FindOwnParamsPlace();

// <local application data>/Calmora/Faultpost/ and the file's name as
// FindParamsPlace gives it; its folders are created (private to the user)
// when missing. EParamsIOError where one cannot be, or the local
// application-data folder cannot be had.
FileUtils::TFileName GetParamsFileName();

// Writes Params to the file of GetParamsFileName.
void WriteParams(const TParams& Params);

// Replaces FileName by a parameters file holding Params, with CR LF line ends,
// readable and writable by the user alone: a report holds the user's texts
// and paths. The old file is deleted first; when it cannot be deleted, or the
// new one cannot be written completely, EParamsIOError is raised with the
// system's reason (CannotDeleteText, CannotWriteText). A file that would
// be larger than MaxParamsFileSize is kept within it by cutting Trace and
// Message in their middles (CutInTheMiddle), each to at most half of the
// room the other values leave them, or more where the other needs less.
void WriteParamsFile(const FileUtils::TFileName& FileName, const TParams& Params);

// The beginnings of the texts that tell why a parameters file was not
// written, which the system's reason follows: "Was not able to create the
// directory '<Folder>'. ", "Can't delete file '<File>': " and "Can't write
// file '<File>': ". The report of a crash tells the same. The reader's
// begins "Can't read file '<File>': ".
std::string CannotCreateFolderText(const std::string& Folder);
std::string CannotDeleteText(const std::string& File);
std::string CannotWriteText(const std::string& File);
std::string CannotReadText(const std::string& File);

// Text cut in its middle to at most Limit bytes: its head, then on a line of
// its own how much was left out ("[... 1234 bytes left out ...]"), then its
// tail. Cuts fall between the characters of UTF-8. Text within Limit is
// returned as it is; a Limit too small for more gives the line alone.
// Reads only what it keeps of a text of any size.
std::string CutInTheMiddle(std::string_view Text, std::size_t Limit);
// Where CutInTheMiddle cuts Text to Limit: Text[0, Head) stays, and
// Text[Tail, end); Head == Tail where Text is within Limit (both are then
// its size). Allocates nothing.
struct TMiddleCut {
  std::size_t Head = 0;
  std::size_t Tail = 0;
};
TMiddleCut FindMiddleCut(std::string_view Text, std::size_t Limit);
// FindMiddleCut of a text of Size bytes that ByteAt(Index) gives (a text in
// parts, read as one), reading only the bytes at the cuts.
template <class TByteAt>
TMiddleCut FindMiddleCutOf(std::size_t Size, std::size_t Limit, TByteAt ByteAt) {
  if (Size <= Limit)
    return {Size, Size};
  // The line is never longer than with the whole text left out. Counted,
  // not made: the report of a crash cuts so too.
  std::size_t Digits = 1;
  for (std::size_t Rest = Size; Rest >= 10; Rest /= 10)
    ++Digits;
  const std::size_t Line = 1 + std::string_view("[...  bytes left out ...]\n").size() + Digits;
  const std::size_t Keep = Limit > Line ? Limit - Line : 0;
  const auto Continues = [&](std::size_t At) {
    return At < Size && (static_cast<unsigned char>(ByteAt(At)) & 0xC0) == 0x80;
  };
  std::size_t Head = Keep / 2;
  while (Head > 0 && Continues(Head))
    --Head;
  std::size_t Tail = Size - (Keep - Keep / 2);
  while (Continues(Tail))
    ++Tail;
  return {Head, Tail};
}

// The parameters file's text for Params, CR LF line ends included, uncut:
// WriteParamsFile keeps it within MaxParamsFileSize.
std::string ComposeParamsFileText(const TParams& Params);

// Append the ErrInfo or the SysInfo element of Params to Parent.
void AddErrInfo(XML::TElement& Parent, const TParams& Params);
void AddSysInfo(XML::TElement& Parent, const TParams& Params);

// Reads the parameters file at the path of GetParamsFileName.
TParams ReadParams();

// Reads a parameters file of a known version. Every error names the file:
// a missing one raises EParamsIOError "Can't find file '<File>'"; one that
// cannot be read raises EParamsIOError, CannotReadText and the reason: the
// system's, or that a symbolic link stands at the name (it is not followed)
// or something that is not a regular file (a folder, a named pipe, a device,
// a socket), which is not opened. A file that is not a parameters file
// raises EParseError, CannotReadText and why: an empty one, one larger than
// MaxParamsFileSize, one that is not such XML, and one whose report address
// is neither empty nor an http or https address.
TParams ReadParamsFile(const FileUtils::TFileName& FileName);

// Where the page of a report goes: beside it, the report's name with the
// extension "html" ("Faultpost-<token>.html" beside "Faultpost-<token>.msg",
// "Faultpost.html" beside "Faultpost.msg"). Every page's name is made here.
FileUtils::TFileName ReportPageName(const FileUtils::TFileName& Report);

// The reports that the report's folder keeps, with their pages: the newest
// ten (by their modification time), the one shown among them.
extern const std::size_t KeptReports;
// How long a report stays whatever the bound, in seconds (ten minutes): its
// reporter may be on its way to it and not hold it yet.
extern const std::int64_t ReportGraceSeconds;

// The report that the reporter shows, and the newer ones it passed over:
// each told as the reader tells why it cannot be read (ReadParamsFile's
// text, which names the file), newest first.
struct TReportToShow {
  FileUtils::TFileName File;
  std::vector<std::string> PassedOver;
};

// The report that the reporter shows, in the report's folder, whose folders
// are made as GetParamsFileName makes them: the one that ParamsFileVariable
// names (what stands there is told as it is read), else the newest report
// there that can be read (ReadParamsFile), past the newer ones that cannot:
// whatever stands at a name that an editor gives its report or at
// DefaultParamsFileName, which earlier versions wrote, by its own
// modification time (a link's own), the default name like any other, and
// last what cannot be looked at. Only a regular file is a report: a link, a
// folder, a named pipe, a device or a socket there is passed over with the
// reader's reason, never followed or opened. Raises
// EParamsIOError, with what the user is told, where there is none to show:
// the folders cannot be had or the folder cannot be read, the variable
// holds no report's name (a path, an empty value, any other form: then no
// other report is shown in its place), nothing is at the name it gives, the
// folder holds no report, or none that can be read (NoReadableReportText).
TReportToShow FindReportToShow();

// The line that tells a report passed over, from the reader's text:
// "Newer report passed over: " and Reason.
std::string PassedOverLine(const std::string& Reason);
// Why no report is shown where none of Folder's can be read: "No error
// report in the directory '<Folder>' can be read:", then each reader's text
// on a line of its own.
std::string NoReadableReportText(const std::string& Folder,
                                 const std::vector<std::string>& Reasons);

// Holds the report while a reporter shows it: another reporter's
// RemoveOldReports leaves it and its page alone while the hold lives. Empty
// where it cannot be opened (a link at its name is not followed): what
// stands there is told as it is read.
std::unique_ptr<FileUtils::TFile> HoldReport(const FileUtils::TFileName& Report);

// Removes from Shown's folder the reports beyond the newest KeptReports,
// each with its page, and the pages whose reports are gone. Shown is kept
// and counts as one of them; so are a report written within
// ReportGraceSeconds and one that another reporter holds (HoldReport),
// beyond the bound too. Only regular files of a report's or a page's name
// go, none through a symbolic link, and nothing else of the folder: what
// else stands at a report's name stays and takes no report's place. What
// cannot be removed stays; nothing is raised.
void RemoveOldReports(const FileUtils::TFileName& Shown);

} // namespace Faultpost
