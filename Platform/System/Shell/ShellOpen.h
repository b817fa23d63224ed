#pragma once

#include <functional>
#include <string>
#include <vector>

namespace Platform {

// Opens the local file Path with the desktop's handler for its type (the
// web browser for a page). The path is handed over as a properly encoded file
// URL. False when no handler could be started; what the handler then does
// is not watched.
bool ShellOpenFile(const std::string& Path);

// Opens Url ("https://...", "mailto:...") with the desktop's handler;
// characters that a URL may not hold as they stand (blanks, control
// characters) are percent-encoded. False for a text that is not an absolute
// URL, or when no handler could be started.
bool ShellOpenUrl(const std::string& Url);

// Test redirect: while installed, every open goes to Handler with the
// encoded URL instead of the desktop, and its result is returned. Returns
// the handler it replaces; an empty one restores the desktop.
using TShellOpenHandler = std::function<bool(const std::string& EncodedUrl)>;
TShellOpenHandler SetShellOpenHandler(TShellOpenHandler Handler);

// Records the opens made while it exists, answering each with GetResult().
class TShellOpenRecorder {
public:
  TShellOpenRecorder();
  ~TShellOpenRecorder();
  TShellOpenRecorder(const TShellOpenRecorder&) = delete;
  TShellOpenRecorder& operator=(const TShellOpenRecorder&) = delete;

  const std::vector<std::string>& GetOpened() const { return MOpened; }
  bool GetResult() const { return MResult; }
  void SetResult(bool Result) { MResult = Result; }

private:
  std::vector<std::string> MOpened;
  bool MResult = true;
  TShellOpenHandler MPrevious;
};

} // namespace Platform
