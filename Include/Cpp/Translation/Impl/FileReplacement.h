#pragma once

#include <string>

namespace TranslationImpl {

// The file that a name stands for: a symbolic link is followed to the file
// it names, which is then the one replaced.
std::string ResolvedTarget(const std::string& Path);

// A fresh file beside Target, made by us alone, never through a link; the
// empty string when none could be made.
std::string CreateSibling(const std::string& Target);

// Puts the complete, synced file Path in Target's place: Path takes Target's
// permissions (those of a new file when there is no Target; Path may have
// been made private), is renamed over Target, and the rename is written
// through. A replaced Target's group stays where the saver may give it.
// With NoReplace, Path takes the name only where no file is (EEXIST
// otherwise). False (errno set) on failure. Renamed tells whether Path took
// Target's place: when not, Target is as it was and Path stays; when it did,
// the folder could not be written through, and the change may not survive a
// power cut.
bool PutInPlace(const std::string& Path, const std::string& Target, bool& Renamed,
                bool NoReplace = false);

// What the user is told when a new file took FileName's place but the folder
// could not be written through after it; the system's reason from errno.
std::string UnconfirmedReplacementText(const std::string& FileName);

// Removes the replacements of Target that a killed save left behind: files
// named ".<name>.<digits>~" beside it that no running process holds.
void RemoveStaleSiblings(const std::string& Target);

// A new file that takes the place of Target only once it is complete: it is
// written under a name of its own beside Target, and Commit renames it over
// Target, so the user's file stays as it was until then and after any
// failure. A replacement that is not committed removes its file.
class TFileReplacement {
public:
  explicit TFileReplacement(const std::string& Target);
  ~TFileReplacement();
  TFileReplacement(const TFileReplacement&) = delete;
  TFileReplacement& operator=(const TFileReplacement&) = delete;

  // Where the new file is to be written: a name beside Target that no file
  // has (empty when none could be found). Nothing is created there.
  const std::string& Path() const { return MPath; }

  // Writes the new file through to the device and renames it over Target,
  // which keeps its permissions; a new Target gets the usual ones. False, and
  // the new file removed, when that fails; false too when the new file took
  // Target's place but the folder could not be written through after it.
  bool Commit();

  // Whether the new file took Target's place (also when Commit then failed,
  // because the folder could not be written through).
  bool Replaced() const { return MCommitted; }

  // Error texts name the file the user chose, not the one written beside it.
  std::string Named(std::string Text) const;

private:
  std::string MTarget; // the file replaced, a link followed
  std::string MChosen; // the name as it was given
  std::string MPath;
  bool MCommitted = false;
};

} // namespace TranslationImpl
