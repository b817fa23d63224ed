#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace Platform {

// Opens the local file Path with the desktop's handler for its type (the
// web browser for a page), handed over as a properly encoded file URL, and
// watches how the handler's start ends. The desktop's opener (xdg-open, found
// along PATH) ends once it has handed the file on, with a code that says
// whether it could. One still running after Patience is taken to be showing
// the file itself (without a desktop of its own, xdg-open runs the browser
// in the foreground): the file counts as opened, and the watch ends.
class TFileOpening {
public:
  enum TState { osWaiting, osOpened, osFailed };

  static constexpr std::chrono::milliseconds DefaultPatience{10000};

  explicit TFileOpening(const std::string& Path,
                        std::chrono::milliseconds Patience = DefaultPatience);
  // Stops watching; a handler still running goes on, after this process too.
  ~TFileOpening() = default;
  TFileOpening(const TFileOpening&) = delete;
  TFileOpening& operator=(const TFileOpening&) = delete;

  // How the opening stands, looked at without waiting: failed when no
  // handler could be started, or when it ended with a code other than 0 or
  // by a signal. Opened and failed are final.
  TState GetState();

private:
  TState MState = osFailed;
  int MProcess = -1;
  std::chrono::steady_clock::time_point MDeadline;
};

// Opens Url ("https://...", "mailto:...") with the desktop's handler;
// characters that a URL may not hold as they stand (blanks, control
// characters) are percent-encoded. False for a text that is not an absolute
// URL, or when no handler could be started.
bool ShellOpenUrl(const std::string& Url);

// Test redirect: while installed, every open goes to Handler with the
// encoded URL instead of the desktop, and its result is returned (for a
// file: opened or failed at once). Returns the handler it replaces; an empty
// one restores the desktop.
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
